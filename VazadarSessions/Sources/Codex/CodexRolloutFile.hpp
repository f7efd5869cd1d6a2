#pragma once
// Byte-level reading of one rollout file: its first line, where reading of a long transcript
// starts (its last turn boundary), and the bytes appended since the last read, split into
// complete lines. Files are opened and closed within each call; failures read as nothing.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarSessions/Sources/Codex/CodexRolloutTail.hpp"

namespace vazadar {

class CodexRolloutFile {
public:
    static constexpr size_t firstLineChunk = 64 * 1024;
    static constexpr uint64_t readChunk = 1024 * 1024;
    static constexpr uint64_t readWindow = 64 * 1024 * 1024;
    static constexpr uint64_t searchWindow = 1024 * 1024;

    struct Identity {
        uint64_t inode = 0;
        uint64_t size = 0;
        bool operator==(const Identity&) const = default;
    };

    // stat of a regular file; nothing when the call fails or it is something else.
    static std::optional<Identity> identity(const std::filesystem::path& path);
    // The bytes before the first newline; nothing when there is none within `maxLineBytes`.
    static std::optional<std::string> readFirstLine(const std::filesystem::path& path, size_t maxLineBytes);
    // The start of the line holding the last turn marker at or after `minimum`, else `minimum`.
    static uint64_t resumeOffset(const std::filesystem::path& path, uint64_t size, uint64_t minimum);
    // Reads from the tail's offset up to `size` (at most 64 MiB), handing each complete line to
    // `line`; true when bytes remain after a full window.
    static bool readAppended(const std::filesystem::path& path, CodexRolloutTail& tail, uint64_t size,
                             size_t maxLineBytes, const std::function<void(std::string_view)>& line);
};

}  // namespace vazadar
