#pragma once
// The full status of a path, an open descriptor or a folder entry: kind, owner, permissions,
// size, modification time and the device and inode that identify it.
#include <cstdint>
#include <expected>
#include <string>

namespace vazadar {

struct EntryStatus {
    enum class Kind { regular, directory, link, socket, other };
    Kind kind = Kind::other;
    uint32_t owner = 0;
    uint32_t permissions = 0;  // mode & 07777
    int64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const EntryStatus&) const = default;

    // stat (following links) or lstat of a NUL-terminated path; errno when the call fails.
    static std::expected<EntryStatus, int> of(const char* path, bool followLinks);
    static std::expected<EntryStatus, int> ofDescriptor(int fd);
    // `name` inside the open folder `folder`, the link itself when it is one.
    static std::expected<EntryStatus, int> ofEntry(int folder, const std::string& name);
};

// realpath(3) of a NUL-terminated path; errno when it fails.
std::expected<std::string, int> resolvedRealPath(const char* path);
// The bytes unprivileged users may still write on the file system holding `path`
// (statvfs: f_bavail * f_frsize, at most INT64_MAX); errno when it fails.
std::expected<int64_t, int> availableBytes(const char* path);

}  // namespace vazadar
