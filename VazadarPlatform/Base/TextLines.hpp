#pragma once
// Splitting a text into lines.
#include <string_view>
#include <vector>

namespace vazadar::unicode {

// The non-empty lines of a UTF-8 text, split at every newline of isNewline (LF, VT, FF, CR,
// U+0085, U+2028, U+2029; so CR LF splits once). Invalid bytes never end a line.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

}  // namespace vazadar::unicode
