#pragma once
// The one text order of the key layout: lexicographic by Unicode scalar value over the
// canonically composed forms (see unicode::composedCompare).
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::textorder {

using unicode::isASCII;

// The composed form that the order compares.
inline std::string composedKey(std::string_view text) { return unicode::composedForm(text); }

// -1, 0 or 1; canonically equivalent texts compare equal.
inline int composedCompare(std::string_view a, std::string_view b) { return unicode::composedCompare(a, b); }

inline bool composedLess(std::string_view a, std::string_view b) { return composedCompare(a, b) < 0; }
inline bool composedEqual(std::string_view a, std::string_view b) { return composedCompare(a, b) == 0; }

}  // namespace vazadar::textorder
