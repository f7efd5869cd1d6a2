#include "VazadarPhonePad/Trust/PhoneLabel.hpp"

#include <unicode/uchar.h>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::PhoneLabel {

const std::unordered_set<char32_t>& fillerScalars() {
    static const std::unordered_set<char32_t> fillers{0x3164, 0x115F, 0x1160, 0xFFA0, 0x2800};
    return fillers;
}

std::string sanitize(std::string_view label) {
    const auto& fillers = fillerScalars();
    std::string kept;
    kept.reserve(label.size());
    int marksInRun = 0;
    for (char32_t scalar : unicode::decodeUTF8(label)) {
        if (fillers.contains(scalar)) continue;
        switch (unicode::generalCategory(scalar)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
            if (marksInRun >= 2) continue;
            ++marksInRun;
            break;
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
            continue;
        default:
            marksInRun = 0;
            break;
        }
        unicode::appendUTF8(kept, scalar);
    }
    // Line breaks and tabs are gone already, so this trims spaces only.
    const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(kept);
    const std::string_view cut = unicode::prefixGraphemes(trimmed, maximumCharacters);
    return cut.empty() ? std::string("Phone") : std::string(cut);
}

}  // namespace vazadar::PhoneLabel
