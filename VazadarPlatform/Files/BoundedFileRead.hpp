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

struct FilePrefix {
    std::string bytes;
    bool truncated = false;  // the file held more than the bytes kept

    bool operator==(const FilePrefix&) const = default;
};

// The first `limit` bytes of a regular file (links followed), reading at most one byte more to
// learn whether there is more; nothing when it cannot be opened or read.
std::optional<FilePrefix> readFilePrefix(const std::filesystem::path& path, size_t limit);

}  // namespace vazadar
