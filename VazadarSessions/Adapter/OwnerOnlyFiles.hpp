#pragma once
// Small files only this user may read, in folders only this user may enter: written
// atomically (temp file beside the target, fsync, rename, folder fsync), never through a link,
// and removed only while they still hold what this process wrote.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarSessions/Adapter/AdapterAPIError.hpp"

namespace vazadar::OwnerOnlyFiles {

// The application's own folders (its data and runtime folders): folders inside them are made
// 0700; any other existing folder is left as it is.
std::vector<std::filesystem::path> applicationFolders();

// Creates `dir` and its missing parents 0700, then answers it open, refusing a link, a
// non-folder or a folder of another user. A folder created now or inside `ownFolders` is set
// to 0700; any other (a home folder, a folder the user named) is refused when group or others
// may write to it, and otherwise left unchanged.
std::expected<UniqueFD, AdapterAPIError> ensureDirectory(const std::filesystem::path& dir,
                                                         const std::vector<std::filesystem::path>& ownFolders);

// Writes `bytes` to `path` with mode 0600 after ensureDirectory on its folder. An entry at
// `path` that is not a regular file (a folder, a link, a socket) is refused and left alone.
std::expected<void, AdapterAPIError> write(std::string_view bytes, const std::filesystem::path& path,
                                           const std::vector<std::filesystem::path>& ownFolders);

// Deletes `path` when it is a regular file of ours (never through a link) whose contents
// `isOurs` accepts, and it is still the same file when it goes. Reports nothing.
void removeIf(const std::filesystem::path& path, const std::function<bool(std::string_view contents)>& isOurs);

}  // namespace vazadar::OwnerOnlyFiles
