#include "VazadarPlatform/Base/TextLines.hpp"

#include <unicode/utf8.h>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::unicode {

std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0, i = 0;
    while (i < length) {
        // ASCII other than the newlines is the common case.
        if (bytes[i] >= 0x20 && bytes[i] < 0x80) {
            ++i;
            continue;
        }
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && isNewline(static_cast<char32_t>(c))) {
            if (at > start) out.push_back(text.substr(start, at - start));
            start = i;
        }
    }
    if (start < length) out.push_back(text.substr(start));
    return out;
}

}  // namespace vazadar::unicode
