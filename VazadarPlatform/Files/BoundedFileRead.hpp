#pragma once
// Reads a file that must be a regular file of bounded size: opened non-blocking (a FIFO
// never blocks), checked with fstat, then read up to the limit.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/Files/FileRevision.hpp"

namespace vazadar {

struct BoundedFile {
    std::string bytes;
    FileRevision revision;  // from fstat of the descriptor that was read

    bool operator==(const BoundedFile&) const = default;
};

// Follows symbolic links. Nothing when it cannot be opened, is not a regular file, or holds
// more than `limit` bytes.
std::optional<BoundedFile> readBoundedRegularFile(const std::filesystem::path& path, size_t limit);

}  // namespace vazadar
