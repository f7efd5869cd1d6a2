#pragma once
// Folders by descriptor: open, list, create, remove an entry, sync.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

// Read-only; a link as the last component is refused unless `followLinks`. Errno on failure.
std::expected<UniqueFD, int> openFolder(const std::filesystem::path& path, bool followLinks);
// mkdir with `mode`; errno on failure (EEXIST included).
std::expected<void, int> makeFolder(const std::filesystem::path& path, uint32_t mode);
// fchmod of an open file or folder.
std::expected<void, int> changeMode(int fd, uint32_t mode);
// Unlinks `name` inside the open folder `folder`.
std::expected<void, int> removeEntry(int folder, const std::string& name);
// fsync of the folder itself so a rename or unlink in it lasts; errors are ignored.
void syncFolder(int folder);

// Entry names of a folder in listing order ("." and ".." left out), never through a link as
// the last component; empty on error.
std::vector<std::string> directoryEntryNames(const std::filesystem::path& folder);

}  // namespace vazadar
