#include "VazadarIntegration/Core/OwnedFileAccess.hpp"

#include <cerrno>
#include <system_error>

#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string describeErrno(int code) { return std::error_code(code == 0 ? EIO : code, std::generic_category()).message(); }

OwnedFileAccess::OwnedFileAccess(fs::path home, fs::path supportDirectory, std::string subject)
    : home_(std::move(home)), supportDirectory_(std::move(supportDirectory)), subject_(std::move(subject)) {}

std::string OwnedFileAccess::notBoundedMessage() const {
    return subject_ + " integration file is not a bounded regular file; it was left unchanged";
}

std::expected<void, std::string> OwnedFileAccess::checkPath(const fs::path& path) const {
    const std::string text = path.string();
    const std::string homeText = home_.string();
    const fs::path root = text.starts_with(homeText + "/") ? home_ : supportDirectory_;
    const uint32_t me = effectiveUserID();
    if (auto status = PathStatus::of(root, false)) {
        if (status->kind != PathStatus::Kind::directory || status->owner != me) {
            return std::unexpected(subject_ + " integration root is not an owned directory; it was left unchanged");
        }
    } else if (status.error() != ENOENT) {
        return std::unexpected(describeErrno(status.error()));
    }
    const std::string rootText = root.string();
    if (!text.starts_with(rootText)) return std::unexpected(subject_ + " integration path is a symlink or has another owner; it was left unchanged");
    std::string running = rootText;
    std::string_view rest = std::string_view(text).substr(rootText.size());
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (piece.empty()) continue;
        running += "/";
        running += piece;
        auto status = PathStatus::of(running, false);
        if (!status) {
            if (status.error() == ENOENT) continue;
            return std::unexpected(describeErrno(status.error()));
        }
        if (status->kind == PathStatus::Kind::link || status->owner != me) {
            return std::unexpected(subject_ + " integration path is a symlink or has another owner; it was left unchanged");
        }
    }
    return {};
}

std::expected<std::optional<OwnedFileAccess::Read>, std::string> OwnedFileAccess::readBounded(const fs::path& path) const {
    if (auto ok = checkPath(path); !ok) return std::unexpected(ok.error());
    auto file = RegularFile::open(path, false);
    if (!file) {
        if (file.error().step == RegularFile::OpenError::Step::open) {
            if (file.error().errnoValue == ENOENT) return std::optional<Read>{};
            return std::unexpected(describeErrno(file.error().errnoValue));
        }
        return std::unexpected(notBoundedMessage());
    }
    if (file->owner() != effectiveUserID() || file->revision().size > static_cast<int64_t>(maximumBytes)) {
        return std::unexpected(notBoundedMessage());
    }
    auto bytes = file->readAll(maximumBytes);
    if (!bytes) {
        if (bytes.error() == EFBIG) return std::unexpected(notBoundedMessage());
        return std::unexpected(describeErrno(bytes.error()));
    }
    return std::optional<Read>{Read{std::move(*bytes), file->revision()}};
}

std::expected<std::optional<std::string>, std::string> OwnedFileAccess::readBoundedBytes(const fs::path& path) const {
    auto read = readBounded(path);
    if (!read) return std::unexpected(read.error());
    if (!*read) return std::optional<std::string>{};
    return std::optional<std::string>{std::move((*read)->bytes)};
}

std::expected<void, std::string> OwnedFileAccess::makeFolders(const fs::path& folder) const {
    if (auto ok = checkPath(folder); !ok) return ok;
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
        if (fs::exists(fs::symlink_status(p, ec))) break;
        missing.push_back(p);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, ec) && ec) return std::unexpected(ec.message());
        if (auto set = IntegrationFiles::setMode(*it, 0700); !set) return std::unexpected(set.error());
    }
    return checkPath(folder);
}

std::expected<void, std::string> OwnedFileAccess::writeOwned(const fs::path& path, std::string_view bytes, unsigned mode) const {
    if (auto made = makeFolders(path.parent_path()); !made) return made;
    if (auto ok = checkPath(path); !ok) return ok;
    if (auto set = IntegrationFiles::setMode(path.parent_path(), 0700); !set) return std::unexpected(set.error());
    if (auto written = IntegrationFiles::writeAtomically(path, bytes, 0600); !written) return std::unexpected(written.error());
    if (auto set = IntegrationFiles::setMode(path, mode); !set) return std::unexpected(set.error());
    return {};
}

}  // namespace vazadar
