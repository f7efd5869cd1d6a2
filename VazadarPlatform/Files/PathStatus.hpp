#pragma once
// What stat says about a path, an open descriptor or a folder entry.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "VazadarPlatform/Files/EntryStatus.hpp"

namespace vazadar {

struct PathStatus {
    using Kind = EntryStatus::Kind;
    Kind kind = Kind::other;
    uint32_t owner = 0;
    uint32_t permissions = 0;  // mode & 07777

    bool operator==(const PathStatus&) const = default;

    // stat (following links) or lstat; errno when the call fails.
    static std::expected<PathStatus, int> of(const std::filesystem::path& path, bool followLinks);
    static std::expected<PathStatus, int> ofDescriptor(int fd);
    // `name` inside the open folder `folder`, the link itself when it is one.
    static std::expected<PathStatus, int> ofEntry(int folder, const std::string& name);
};

// access(R_OK) on the path.
bool isReadablePath(const std::filesystem::path& path);
// A regular file (links followed) this process may execute.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace vazadar
