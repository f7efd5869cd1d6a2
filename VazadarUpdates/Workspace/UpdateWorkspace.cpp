#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/DirectoryStream.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/TreeCopy.hpp"
#include "VazadarUpdates/Identity/TreeScan.hpp"
#include "VazadarUpdates/Process/UpdateProcess.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"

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

namespace {

constexpr std::string_view snapshotPrefix = "verified-";
constexpr std::string_view snapshotSuffix = ".tar.gz";

bool inRootWithSnapshotName(const fs::path& root, const fs::path& snapshot) {
    const std::string name = snapshot.filename().string();
    return fs::absolute(snapshot).lexically_normal().parent_path() == fs::absolute(root).lexically_normal() &&
           name.starts_with(snapshotPrefix) && name.ends_with(snapshotSuffix);
}

}  // namespace

std::expected<fs::path, UpdateFailure> UpdateWorkspace::makeImmutableSnapshot(const fs::path& installer, const UpdateRelease& release) const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto used = usedBytes();
    if (!used) return std::unexpected(used.error());
    auto free = availableCapacity();
    if (!free) return std::unexpected(free.error());
    if (budget - release.size < *used || *free < release.size + reserve) return refuse("Not enough space for immutable update snapshot");
    if (auto quarantine = UpdateRelease::requireNoQuarantine(installer); !quarantine) return std::unexpected(quarantine.error());
    auto source = RegularFile::open(installer);
    if (!source) return refuse("Cannot open installer without following links");
    if (source->revision().size != release.size) return refuse("Unexpected installer descriptor");
    auto folder = openFolderPath(root);
    if (!folder) return std::unexpected(SystemFailure{"errno", folder.error()});
    const std::string name = std::string(snapshotPrefix) + randomUUIDText() + std::string(snapshotSuffix);
    const fs::path snapshot = root / name;
    auto fail = [&](UpdateFailure failure) -> std::expected<fs::path, UpdateFailure> {
        (void)removeSnapshot(snapshot);
        return std::unexpected(std::move(failure));
    };
    auto copied = copyIntoNewFile(source->descriptor(), folder->get(), name, static_cast<uint64_t>(release.size));
    if (!copied) {
        if (copied.error() == EEXIST || copied.error() == ELOOP) return refuse("Cannot create private verified image");
        return fail(copied.error() == EFBIG ? UpdateFailure(UpdateError::invalid("Installer grew during snapshot")) : UpdateFailure(SystemFailure{"errno", copied.error()}));
    }
    source->close();
    if (auto verified = release.verifyInstaller(snapshot); !verified) return fail(verified.error());
    std::error_code error;
    fs::permissions(snapshot, fs::perms::owner_read, error);
    if (error) return fail(UpdateError::invalid("Cannot make verified installer immutable"));
    if (auto valid = validateSnapshot(snapshot); !valid) return fail(valid.error());
    return snapshot;
}

std::expected<void, UpdateFailure> UpdateWorkspace::validateSnapshot(const fs::path& snapshot) const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    auto status = EntryStatus::of(snapshot.c_str(), false);
    if (!inRootWithSnapshotName(root, snapshot) || !status || status->kind != EntryStatus::Kind::regular ||
        status->owner != CurrentProcess::userID() || status->permissions != 0400)
        return refuse("Verified image is not an immutable private snapshot");
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::removeSnapshot(const fs::path& snapshot) const {
    if (auto valid = validateRoot(); !valid) return std::unexpected(valid.error());
    if (!inRootWithSnapshotName(root, snapshot)) return refuse("Invalid snapshot cleanup path");
    auto status = EntryStatus::of(snapshot.c_str(), false);
    if (!status) return {};
    if (status->kind != EntryStatus::Kind::regular || status->owner != CurrentProcess::userID()) return refuse("Refusing unsafe snapshot cleanup");
    std::error_code error;
    fs::remove(snapshot, error);
    if (error) return std::unexpected(SystemFailure{"errno", error.value()});
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::attachSnapshot(const fs::path& snapshot, const UpdateRelease& release,
                                                                   const fs::path& mountPoint) const {
    if (auto valid = validateSnapshot(snapshot); !valid) return valid;
    if (auto verified = release.verifyInstaller(snapshot); !verified) return verified;
    auto extracted = UpdateProcess::run("/bin/tar", {"-xzf", snapshot.string(), "-C", mountPoint.string(), "--no-same-owner", "--no-same-permissions"},
                                        extractTimeout);
    if (!extracted) return std::unexpected(extracted.error());
    auto entries = TreeScan{{}, false}.scan(mountPoint, expandedLimit);
    if (!entries) return std::unexpected(entries.error());
    if (auto locked = changeTreePermissions(mountPoint, 0, 0222); !locked) return std::unexpected(SystemFailure{"errno", locked.error()});
    return {};
}

std::expected<void, UpdateFailure> UpdateWorkspace::verifyMount(const fs::path& mountPoint, const fs::path& candidate,
                                                                const std::string& candidateName) const {
    if (fs::absolute(candidate).lexically_normal() != fs::absolute(mountPoint / candidateName).lexically_normal() || !isLinkFree(candidate))
        return refuse("Attached volume or candidate containment is unexpected");
    auto entries = TreeScan{{}, false}.scan(mountPoint, expandedLimit);
    auto top = EntryStatus::of(mountPoint.c_str(), false);
    auto cache = EntryStatus::of(root.c_str(), false);
    if (!entries || !top || !cache) return refuse("Update volume is not mounted read-only");
    bool readOnly = (top->permissions & 0222) == 0 && top->owner == CurrentProcess::userID();
    for (const auto& entry : *entries) readOnly = readOnly && (entry.mode & 0222) == 0 && entry.owner == CurrentProcess::userID();
    if (!readOnly) return refuse("Update volume is not mounted read-only");
    auto app = EntryStatus::of(candidate.c_str(), false);
    if (!app || app->kind != EntryStatus::Kind::directory || app->device != top->device || top->device != cache->device)
        return refuse("Candidate is outside the mounted image");
    return {};
}

bool UpdateWorkspace::detach(const fs::path& mountPoint) {
    if (auto unlocked = changeTreePermissions(mountPoint, 0200, 0); !unlocked) return false;
    std::error_code error;
    fs::remove_all(mountPoint, error);
    return !error;
}

}  // namespace vazadar
