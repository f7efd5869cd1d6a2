#include "VazadarSessions/Adapter/OwnerOnlyFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar::OwnerOnlyFiles {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t ownerOnly = 0700;
constexpr uint32_t groupOrOtherWrite = 0022;
constexpr size_t removalReadLimit = 64 * 1024;

std::string systemText(int error) { return std::generic_category().message(error); }

AdapterAPIError failure(std::string line) { return AdapterAPIError{std::move(line)}; }

bool isInside(const fs::path& dir, const fs::path& root) {
    if (root.empty()) return false;
    const fs::path relative = dir.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<fs::path> applicationFolders() { return {AppPaths::applicationSupport(), AppPaths::runtimeDirectory()}; }

std::expected<UniqueFD, AdapterAPIError> ensureDirectory(const fs::path& dir, const std::vector<fs::path>& ownFolders) {
    // Missing folders, the deepest first.
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path step = dir; !step.empty() && !fs::exists(fs::symlink_status(step, error)); step = step.parent_path()) {
        missing.push_back(step);
        if (step == step.parent_path()) break;
    }
    bool created = false;
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        auto made = makeFolder(*it, ownerOnly);
        if (!made && made.error() != EEXIST) return std::unexpected(failure("cannot create " + dir.string()));
        created = made.has_value() && *it == dir;
    }
    const std::string notOurs = dir.string() + " is not a directory owned by this user";
    auto folder = openFolder(dir, false);
    if (!folder) return std::unexpected(failure(notOurs));
    auto status = PathStatus::ofDescriptor(folder->get());
    if (!status || status->kind != PathStatus::Kind::directory || status->owner != effectiveUserID())
        return std::unexpected(failure(notOurs));
    const bool own = created || std::any_of(ownFolders.begin(), ownFolders.end(),
                                            [&](const fs::path& root) { return isInside(dir, root); });
    if (own) {
        if (status->permissions != ownerOnly) {
            if (auto changed = changeMode(folder->get(), ownerOnly); !changed)
                return std::unexpected(failure("chmod " + dir.string() + ": " + systemText(changed.error())));
        }
    } else if (status->permissions & groupOrOtherWrite) {
        return std::unexpected(failure(dir.string() + " can be written by other users"));
    }
    return std::move(*folder);
}

std::expected<void, AdapterAPIError> write(std::string_view bytes, const fs::path& path, const std::vector<fs::path>& ownFolders) {
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    auto folder = ensureDirectory(dir, ownFolders);
    if (!folder) return std::unexpected(folder.error());
    const std::string name = path.filename().string();
    if (auto entry = PathStatus::ofEntry(folder->get(), name); entry && entry->kind != PathStatus::Kind::regular)
        return std::unexpected(failure(path.string() + " exists and is not a regular file"));
    // The folder is synced after the rename, so the new file survives a crash.
    auto written = writeFileAtomicallyAt(folder->get(), name, bytes, WriteOptions{0600, true});
    if (written) return {};
    const auto& why = written.error();
    const std::string text = why.errnoValue != 0 ? systemText(why.errnoValue) : "short write";
    if (why.creatingTemporary()) return std::unexpected(failure("create " + (dir / why.temporaryName).string() + ": " + text));
    return std::unexpected(failure("write " + path.string() + ": " + text));
}

void removeIf(const fs::path& path, const std::function<bool(std::string_view)>& isOurs) {
    auto folder = openFolder(path.parent_path().empty() ? fs::path(".") : path.parent_path(), false);
    if (!folder) return;
    const std::string name = path.filename().string();
    auto file = RegularFile::openAt(folder->get(), name);
    if (!file || file->owner() != effectiveUserID()) return;
    auto contents = file->readAll(removalReadLimit);
    if (!contents || !isOurs(*contents)) return;
    // Another writer may have put its own file there meanwhile; that one stays.
    auto now = RegularFile::openAt(folder->get(), name);
    if (!now || now->revision().device != file->revision().device || now->revision().inode != file->revision().inode) return;
    if (removeEntry(folder->get(), name)) syncFolder(folder->get());
}

}  // namespace vazadar::OwnerOnlyFiles
