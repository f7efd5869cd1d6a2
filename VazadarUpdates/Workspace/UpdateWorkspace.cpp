#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/DirectoryStream.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarUpdates/Identity/TreeScan.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::unexpected<UpdateFailure> refuse(std::string text) { return std::unexpected(UpdateFailure(UpdateError::invalid(std::move(text)))); }

}  // namespace

bool UpdateWorkspace::isLinkFree(const fs::path& path) {
    const auto absolute = fs::absolute(path).lexically_normal();
    auto resolved = resolvedRealPath(absolute.c_str());
    std::string plain = absolute.string();
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return resolved && *resolved == plain;
}

UpdateWorkspace UpdateWorkspace::standard() { return UpdateWorkspace{AppPaths::applicationSupport() / "Updates" / "Cache"}; }

std::expected<void, UpdateFailure> UpdateWorkspace::validateRoot() const {
    auto status = EntryStatus::of(root.c_str(), false);
    if (!status || status->kind != EntryStatus::Kind::directory || status->owner != CurrentProcess::userID() || status->permissions != 0700 ||
        !isLinkFree(root))
        return refuse("Updater staging must be a private directory owned by this user");
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::prepare() const {
    auto created = openOwnedFolderPath(fs::absolute(root), 0700);
    if (!created && created.error() != EPERM) return std::unexpected(SystemFailure{"errno", created.error()});
    return validateRoot();
}

std::expected<int64_t, UpdateFailure> UpdateWorkspace::availableCapacity(const std::optional<fs::path>& path) const {
    auto bytes = availableBytes((path ? *path : root).c_str());
    if (!bytes) return refuse("Cannot determine free space for update");
    if (*bytes < 0) return refuse("Invalid available capacity");
    return *bytes;
}

std::expected<int64_t, UpdateFailure> UpdateWorkspace::freeSpaceOr(std::optional<int64_t> given) const {
    if (given) return *given;
    return availableCapacity();
}

std::expected<int64_t, UpdateFailure> UpdateWorkspace::usedBytes() const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto names = DirectoryStream::names(root);
    if (!names) return refuse("Cannot inspect updater cache");
    int64_t total = 0;
    for (const auto& name : *names) {
        auto status = EntryStatus::of((root / name).c_str(), false);
        if (!status) return refuse("Cannot inspect updater cache");
        if (status->kind == EntryStatus::Kind::regular) total += status->size;
        else if (status->kind != EntryStatus::Kind::directory) return refuse("Unexpected link in updater cache");
    }
    return total;
}

std::expected<fs::path, UpdateFailure> UpdateWorkspace::prepareDownload(int64_t size, std::optional<int64_t> freeSpace) const {
    if (auto prepared = prepare(); !prepared) return std::unexpected(prepared.error());
    if (size < 1 || size > budget / 2) return refuse("Installer exceeds updater cache budget");
    if (auto cleaned = cleanUp(); !cleaned) return std::unexpected(cleaned.error());
    auto used = usedBytes();
    if (!used) return std::unexpected(used.error());
    auto free = freeSpaceOr(freeSpace);
    if (!free) return std::unexpected(free.error());
    if (budget - 2 * size < *used || *free < 2 * size + reserve) return refuse("Not enough free space for update download and verified copy");
    return root / std::string(downloadName);
}

std::expected<void, UpdateFailure> UpdateWorkspace::reserveSpace(int64_t additional, std::optional<int64_t> freeSpace) const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto used = usedBytes();
    if (!used) return std::unexpected(used.error());
    auto free = freeSpaceOr(freeSpace);
    if (!free) return std::unexpected(free.error());
    if (additional < 0 || additional > budget || budget - additional < *used || *free < additional + reserve)
        return refuse("Additional updater artifact exceeds cache budget or free space");
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::checkStagingSpace(const fs::path& app, std::optional<int64_t> freeSpace) const {
    auto needed = expandedSize(app, expandedLimit);
    if (!needed) return std::unexpected(needed.error());
    auto free = freeSpaceOr(freeSpace);
    if (!free) return std::unexpected(free.error());
    if (*free < *needed + reserve) return refuse("Not enough free space to stage the updated app");
    return {};
}

std::expected<int64_t, UpdateFailure> UpdateWorkspace::expandedSize(const fs::path& app, int64_t limit) {
    if (!isLinkFree(app)) return refuse("Candidate escapes its bundle");
    auto entries = TreeScan{{}, false}.scan(app, limit);
    if (!entries) {
        if (entries.error().as<SystemFailure>()) return refuse("Cannot inspect expanded app");
        return std::unexpected(entries.error());
    }
    int64_t total = 0;
    for (const auto& entry : *entries) total += entry.size;
    return total;
}

std::expected<void, UpdateFailure> UpdateWorkspace::removeDownload(const fs::path& path) const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    if (fs::absolute(path).lexically_normal() != fs::absolute(root / std::string(downloadName)).lexically_normal())
        return refuse("Refusing to remove a file outside the updater cache");
    std::error_code error;
    fs::remove(path, error);
    if (error) return std::unexpected(SystemFailure{"errno", error.value()});
    fs::remove(root / std::string(envelopeName), error);
    if (error) return std::unexpected(SystemFailure{"errno", error.value()});
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::cleanUp() const {
    if (auto status = EntryStatus::of(root.c_str(), false); !status && status.error() == ENOENT) return {};
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto names = DirectoryStream::names(root);
    if (!names) return refuse("Cannot inspect updater cache");
    const double now = Date::now().timeIntervalSince1970();
    for (const auto& name : *names) {
        const fs::path entry = root / name;
        std::error_code error;
        if (name == envelopeName) {
            fs::remove(entry, error);
        } else if (name == downloadName) {
            if (auto removed = removeDownload(entry); !removed) return removed;
        } else if (name.starts_with("mount-")) {
            // An extracted snapshot goes only with its detach; an empty folder goes now.
            fs::remove(entry, error);
            error.clear();
        } else if (name.starts_with("helper-") || name.starts_with("launched-")) {
            auto status = EntryStatus::of(entry.c_str(), false);
            if (status && now - static_cast<double>(status->modifiedSeconds) > handOffFileAge) {
                if (status->kind == EntryStatus::Kind::directory) fs::remove_all(entry, error);
                else fs::remove(entry, error);
            }
        }
        if (error) return std::unexpected(SystemFailure{"errno", error.value()});
    }
    return {};
}

std::expected<fs::path, UpdateFailure> UpdateWorkspace::makeMountPoint() const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto folder = openFolderPath(root);
    if (!folder) return std::unexpected(SystemFailure{"errno", folder.error()});
    const std::string name = "mount-" + randomUUIDText();
    if (auto made = makeFolderAt(folder->get(), name, 0700); !made) return std::unexpected(SystemFailure{"errno", made.error()});
    return root / name;
}

}  // namespace vazadar
