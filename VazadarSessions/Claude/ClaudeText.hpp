#pragma once
// Text cutting used by the Claude readers.
// TODO: switch to the hook server's text cutting helpers once they land.
#include <cstddef>
#include <string>
#include <string_view>

namespace vazadar::ClaudeTranscript {

// Unchanged when it fits; else "…" and the longest run of whole trailing characters that
// fits in limit - 3 bytes.
std::string tailTruncatedToUTF8Bytes(std::string_view text, size_t limit);
// Whitespace runs folded to one space, ends trimmed, at most `limit` characters ("…" last).
std::string singleLine(std::string_view text, size_t limit);

}  // namespace vazadar::ClaudeTranscript
