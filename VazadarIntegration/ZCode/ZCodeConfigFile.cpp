#include "VazadarIntegration/ZCode/ZCodeConfigFile.hpp"

#include <cerrno>
#include <system_error>

#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigValidation.hpp"
#include "VazadarPlatform/Files/FileRevision.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/StagedFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Failure = ZCodeConfigFile::Failure;

std::unexpected<Failure> formatFailure(std::string message) { return std::unexpected(Failure{true, std::move(message)}); }

ZCodeConfig::FileIdentity identityOf(const FileRevision& r) {
    return {r.device, r.inode, r.modifiedSeconds, r.modifiedNanoseconds, static_cast<uint32_t>(r.mode & 07777)};
}

bool isBlank(std::string_view bytes) { return bytes.find_first_not_of(" \t\n\r") == std::string_view::npos; }

}  // namespace

ZCodeConfigFile::ZCodeConfigFile(fs::path home, fs::path supportDirectory)
    : home_(std::move(home)), supportDirectory_(std::move(supportDirectory)), access_(home_, supportDirectory_, "ZCode") {}

std::expected<ZCodeConfig::File, Failure> ZCodeConfigFile::read() const {
    const fs::path path = configPath();
    auto status = PathStatus::of(path, false);
    if (!status) return ZCodeConfig::File{};
    if (status->kind == PathStatus::Kind::link) return formatFailure("is a symlink");
    if (status->kind != PathStatus::Kind::regular) return formatFailure("is not a regular file");
    if (!access_.checkPath(path)) return formatFailure("is in a folder that is a symlink or has another owner");
    if (status->owner != effectiveUserID()) return formatFailure("is owned by another user");
    const auto before = FileRevision::read(path, false);
    if (!before) return formatFailure("is not a regular file");
    if (before->size > static_cast<int64_t>(OwnedFileAccess::maximumBytes)) return formatFailure("is larger than 1 MiB");
    auto content = access_.readBounded(path);
    if (!content) return formatFailure("could not be read (" + content.error() + ")");
    const auto after = FileRevision::read(path, false);
    const auto identity = identityOf(*before);
    if (!*content || !after || identityOf(*after) != identity || identityOf((*content)->revision) != identity) {
        return std::unexpected(Failure{false, std::string(changedMessage)});
    }
    ZCodeConfig::File file;
    file.bytes = std::move((*content)->bytes);
    file.identity = identity;
    if (!isBlank(*file.bytes)) {
        auto root = ZCodeConfig::parse(*file.bytes);
        if (!root) return formatFailure(root.error().message);
        if (auto valid = ZCodeConfig::validate(*root); !valid) return formatFailure(valid.error().message);
        file.root = std::move(*root);
    }
    return file;
}

bool ZCodeConfigFile::isUnchanged(const ZCodeConfig::File& earlier) const {
    auto now = read();
    return now && now->bytes == earlier.bytes && now->identity == earlier.identity;
}

bool ZCodeConfigFile::isReadOnly() const {
    auto status = PathStatus::of(configPath(), true);
    return status && (status->permissions & 0222) == 0;
}

std::expected<void, std::string> ZCodeConfigFile::write(const std::optional<std::string>& bytes,
                                                        const ZCodeConfig::File& earlier) const {
    const fs::path path = configPath();
    auto posix = [](int code) { return std::unexpected(describeErrno(code)); };
    std::optional<StagedFile> replacement, backup;
    if (bytes) {
        if (auto made = access_.makeFolders(path.parent_path()); !made) return made;
        auto staged = StagedFile::create(path, *bytes);
        if (!staged) return posix(staged.error());
        replacement.emplace(std::move(*staged));
    }
    if (earlier.bytes) {
        if (auto made = access_.makeFolders(backupPath().parent_path()); !made) return made;
        auto staged = StagedFile::create(backupPath(), *earlier.bytes);
        if (!staged) return posix(staged.error());
        backup.emplace(std::move(*staged));
    }
    if (!isUnchanged(earlier)) return std::unexpected(std::string(changedMessage));
    if (earlier.bytes && isReadOnly()) return std::unexpected(std::string(readOnlyMessage));
    if (backup) {
        if (auto moved = backup->commit(); !moved) return posix(moved.error());
    }
    if (replacement) {
        if (auto moved = replacement->commit(); !moved) return posix(moved.error());
    } else if (earlier.bytes) {
        if (auto removed = removeFileSyncingFolder(path); !removed) return posix(removed.error());
    }
    return {};
}

std::expected<void, std::string> ZCodeConfigFile::writeOwnFile(const fs::path& path, std::string_view bytes, unsigned mode) const {
    auto failed = [&](const std::string& why) { return std::unexpected("Could not write " + path.string() + ": " + why); };
    if (auto made = access_.makeFolders(path.parent_path()); !made) return failed(made.error());
    if (auto set = IntegrationFiles::setMode(path.parent_path(), 0700); !set) return failed(set.error());
    auto old = access_.readBoundedBytes(path);
    if (!old || !*old || **old != bytes) {
        if (auto written = IntegrationFiles::writeAtomically(path, bytes, mode); !written) return failed(written.error());
    }
    if (auto set = IntegrationFiles::setMode(path, mode); !set) return failed(set.error());
    return {};
}

std::expected<void, std::string> ZCodeConfigFile::removeIfPresent(const fs::path& path) const {
    if (!itemExists(path)) return {};
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return std::unexpected("Could not remove " + path.string() + ": " + ec.message());
    return {};
}

void ZCodeConfigFile::removeDirectoryIfEmpty(const fs::path& folder) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(folder, ec)) && directoryEntryNames(folder).empty()) fs::remove(folder, ec);
}

bool ZCodeConfigFile::itemExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace vazadar
