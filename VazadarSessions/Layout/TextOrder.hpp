#pragma once
// The one text order of the key layout: lexicographic by Unicode scalar value over the
// canonically composed forms. UTF-8 byte order is scalar order, so composed forms compare
// as bytes; ASCII texts are already composed and skip the composition.
#include <algorithm>
#include <string>
#include <string_view>

#include "Unicode.hpp"

namespace vazadar::textorder {

inline bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The composed form that the order compares.
inline std::string composedKey(std::string_view text) { return isASCII(text) ? std::string(text) : unicode::nfc(text); }

// -1, 0 or 1; canonically equivalent texts compare equal.
inline int composedCompare(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    if (isASCII(a) && isASCII(b)) return a < b ? -1 : 1;
    const std::string ka = composedKey(a);
    const std::string kb = composedKey(b);
    if (ka == kb) return 0;
    return ka < kb ? -1 : 1;
}

inline bool composedLess(std::string_view a, std::string_view b) { return composedCompare(a, b) < 0; }
inline bool composedEqual(std::string_view a, std::string_view b) { return composedCompare(a, b) == 0; }

}  // namespace vazadar::textorder
