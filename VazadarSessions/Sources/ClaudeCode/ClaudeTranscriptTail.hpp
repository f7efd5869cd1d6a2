#pragma once
// Complete lines of a transcript's tail, and the session snapshot built from them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/ClaudeCode/ClaudeTranscript.hpp"

namespace vazadar::ClaudeTranscript {

inline constexpr int64_t snapshotWindowBytes = 262'144;
inline constexpr int64_t restoreWindowBytes = 65'536;
inline constexpr int64_t evidenceWindowBytes = 1'048'576;
inline constexpr size_t assistantTextLimitBytes = 2'048;

// The complete lines of the file's last `maxBytes` bytes, in file order, without their line
// feeds. A line still being written, and a first line that began before the window, are
// left out. Absent when the file cannot be opened as a regular file or a read fails.
std::optional<std::vector<std::string>> tailLines(const std::filesystem::path& file, int64_t maxBytes);

// Newest assistant text, custom title and AI title, scanning from the newest line.
// Adds to `parsedLines` the lines that passed a byte pre-test.
Snapshot snapshotFromLines(const std::vector<std::string>& lines, int64_t& parsedLines);

}  // namespace vazadar::ClaudeTranscript
