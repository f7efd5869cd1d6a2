#pragma once
// Shared rules of the render module: the stage timing switch, axis tags,
// word splitting and the render log.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vazadar {

// True exactly when VAZADAR_PERF_STAGES is "1"; read anew on every call.
bool profileStagesFromEnvironment();

// Folds the UTF-8 bytes of a tag into 32 bits, first byte most significant.
uint32_t fourCharCode(std::string_view tag);

// Words separated by space, line feed, tab or carriage return (also CR LF), per grapheme.
std::vector<std::string_view> splitOnWhitespace(std::string_view text);

// The words joined by single spaces.
std::string collapseWhitespace(std::string_view text);

enum class RenderLogLevel { info, error };
// Writes one line to the render log (subsystem "<prefix>.app", category "render").
void renderLog(RenderLogLevel level, std::string_view message);

}  // namespace vazadar
