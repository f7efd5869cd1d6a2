#pragma once
// Text cutting shared by the agent decoders. Byte budgets count UTF-8 bytes and never split
// a character; character budgets count user-perceived characters (grapheme clusters).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// Unchanged when it fits; else the longest run of whole leading characters within
// limit - 3 bytes, then "…".
std::string truncatedToUTF8Bytes(std::string_view text, size_t limit);
// Unchanged when it fits; else "…" and the longest run of whole trailing characters within
// limit - 3 bytes.
std::string tailTruncatedToUTF8Bytes(std::string_view text, size_t limit);
// White space runs (line breaks included) folded to single spaces, ends dropped; more than
// `limit` characters keep limit - 1 of them and end in "…".
std::string singleLine(std::string_view text, size_t limit);
// The first line of the trimmed text; empty for an all-blank text.
std::string firstLine(std::string_view text);
// The string of a JSON string value of 36 characters that is a UUID, unchanged.
std::optional<std::string> validUUIDString(const JSON* value);

}  // namespace vazadar
