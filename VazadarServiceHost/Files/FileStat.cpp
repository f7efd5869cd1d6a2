#include "VazadarServiceHost/Files/FileStat.hpp"

#include <limits>

#include "VazadarPlatform/Files/EntryStatus.hpp"

namespace vazadar {

RawStat RawStat::of(const EntryStatus& status) {
    RawStat raw;
    switch (status.kind) {
    case EntryStatus::Kind::regular: raw.kind = FileKind::file; break;
    case EntryStatus::Kind::directory: raw.kind = FileKind::dir; break;
    case EntryStatus::Kind::link: raw.kind = FileKind::symlink; break;
    case EntryStatus::Kind::socket:
    case EntryStatus::Kind::other: raw.kind = FileKind::other; break;
    }
    raw.size = status.size;
    raw.mtimeMs = static_cast<double>(status.modifiedSeconds) * 1000.0 +
                  static_cast<double>(status.modifiedNanoseconds) / 1'000'000.0;
    raw.dev = static_cast<int64_t>(status.device);
    constexpr auto inodeLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    raw.ino = static_cast<int64_t>(status.inode > inodeLimit ? inodeLimit : status.inode);
    return raw;
}

FileStat FileStat::of(const RawStat& raw) {
    return {.kind = raw.kind,
            .size = raw.size,
            .mtimeMs = raw.mtimeMs,
            .dev = raw.dev,
            .ino = raw.ino,
            .dataless = (raw.flags & kDatalessFlag) != 0};
}

}  // namespace vazadar
