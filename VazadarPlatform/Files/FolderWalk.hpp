#pragma once
// Directory-relative file calls that never follow a link: a folder path walked from "/" one
// piece at a time, and new folders and files created inside an open folder. Errors are errno.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

// Creates each missing piece of the absolute `path` with `mode` and opens it, never through
// a link; the last folder must be owned by this user (else EPERM) and gets `mode`. Folders
// created on the way stay when a later step fails. A path without pieces gives EINVAL.
std::expected<UniqueFD, int> openOwnedFolderPath(const std::filesystem::path& path, uint32_t mode);
// mkdirat; EEXIST when the name is taken.
std::expected<void, int> makeFolderAt(int folder, const std::string& name, uint32_t mode);
// Opens the folder at `path` read-only, refusing a link as its last piece.
std::expected<UniqueFD, int> openFolderPath(const std::filesystem::path& path);
// Opens a folder inside `folder` read-only, refusing a link.
std::expected<UniqueFD, int> openFolderAt(int folder, const std::string& name);
// Creates `name` inside `folder` (it must not exist, a link is refused) with `mode`, writes
// all of `bytes` and closes it. A write that accepts nothing fails with EIO.
std::expected<void, int> writeNewFileAt(int folder, const std::string& name, std::string_view bytes, uint32_t mode);
// Removes the empty folder `name` inside `folder`.
std::expected<void, int> removeFolderAt(int folder, const std::string& name);
// Removes the folder `relative` (a path of plain names below `root`, no "." or "..") with
// everything in it. Every piece is opened without following a link, so a piece swapped for a
// link fails (ELOOP or ENOTDIR) rather than reaching outside `root`; links inside are removed
// as links. The first error stops the removal.
std::expected<void, int> removeFolderTreeBeneath(const std::filesystem::path& root, const std::filesystem::path& relative);

}  // namespace vazadar
