#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace vazadar {

// The stat identity of a regular file; a reader re-reads a file only when it changes.
// Device and inode are 64-bit as on Linux.
struct FileRevision {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    uint16_t mode = 0;  // file type and permission bits
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;

    bool operator==(const FileRevision&) const = default;

    // stat (following links) or lstat; nothing when the call fails or the file is not regular.
    static std::optional<FileRevision> read(const std::filesystem::path& path, bool followSymlinks);
    // From an open descriptor (fstat); nothing when not a regular file.
    static std::optional<FileRevision> read(int fd);
    // From a stat result already taken; nothing when not a regular file.
    static std::optional<FileRevision> fromStat(const struct stat& st);
};

}  // namespace vazadar
