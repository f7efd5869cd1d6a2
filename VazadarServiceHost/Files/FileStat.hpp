#pragma once
// What the core script learns about a path: its kind, size, modification time, identity and
// whether its content is absent locally. RawStat is what a stat source reports.
#include <cstdint>
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

struct EntryStatus;

enum class FileKind { file, dir, symlink, other };

template <>
struct RawValueNames<FileKind> {
    static constexpr std::string_view typeName = "FileKind";
    static constexpr RawValueTable<FileKind, 4> table{
        {{FileKind::file, "file"}, {FileKind::dir, "dir"}, {FileKind::symlink, "symlink"}, {FileKind::other, "other"}}};
};

// The status flag of a file whose content would have to be fetched before it could be read.
// Linux has no such files; a stat source may still report it.
inline constexpr uint32_t kDatalessFlag = 1u << 30;

struct RawStat {
    FileKind kind = FileKind::other;
    int64_t size = 0;
    double mtimeMs = 0;  // milliseconds since 1970, fraction kept
    int64_t dev = 0;
    int64_t ino = 0;  // above INT64_MAX reported as INT64_MAX
    uint32_t flags = 0;

    bool operator==(const RawStat&) const = default;

    static RawStat of(const EntryStatus& status);
};

struct FileStat {
    FileKind kind = FileKind::other;
    int64_t size = 0;
    double mtimeMs = 0;
    int64_t dev = 0;
    int64_t ino = 0;
    bool dataless = false;

    bool operator==(const FileStat&) const = default;

    static FileStat of(const RawStat& raw);
};

}  // namespace vazadar
