#pragma once
// Text comparison for identifiers read from Claude Code's files: equality by canonical
// equivalence, order by Unicode scalar value over the canonically composed forms.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Unicode.hpp"

namespace vazadar::claudestrings {

inline bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline bool sameText(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isASCII(a) && isASCII(b)) return false;
    return unicode::canonicallyEqual(a, b);
}

// The composed form; ASCII texts are already composed.
inline std::string canonicalKey(std::string_view text) { return isASCII(text) ? std::string(text) : unicode::nfc(text); }

// UTF-8 byte order is scalar order, so composed forms compare as bytes.
inline bool canonicalLess(std::string_view a, std::string_view b) {
    if (isASCII(a) && isASCII(b)) return a < b;
    return canonicalKey(a) < canonicalKey(b);
}

inline void sortCanonically(std::vector<std::string>& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return canonicalLess(a, b); });
}

}  // namespace vazadar::claudestrings
