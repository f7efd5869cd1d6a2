#pragma once
// Text comparison for identifiers read from Claude Code's files: equality by canonical
// equivalence, order by Unicode scalar value over the canonically composed forms.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::claudestrings {

using unicode::isASCII;

inline bool sameText(std::string_view a, std::string_view b) { return unicode::canonicallyEqual(a, b); }

inline std::string canonicalKey(std::string_view text) { return unicode::composedForm(text); }

inline bool canonicalLess(std::string_view a, std::string_view b) { return unicode::composedLess(a, b); }

inline void sortCanonically(std::vector<std::string>& texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return canonicalLess(a, b); });
}

}  // namespace vazadar::claudestrings
