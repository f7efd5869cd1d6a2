#pragma once
// Copying one regular file in the kernel, never through a link.
#include <expected>
#include <filesystem>

namespace vazadar {

// Copies the regular file `source` (a link in its last component is refused) into the new file
// `destination` (created exclusively, never through a link) with copy_file_range, then gives it
// the source's permission bits and times. errno on failure; a partial destination is removed.
std::expected<void, int> copyRegularFileExclusive(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace vazadar
