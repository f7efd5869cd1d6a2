#include "VazadarTelemetry/Identity/ModelName.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarTelemetry/Base/WholeStringPattern.hpp"

namespace vazadar {

namespace {

// The ten patterns as one alternation: a name is allowed when any of them matches it whole.
std::string familyAlternation() {
    std::string alternation;
    for (auto family : ModelName::patterns) alternation += (alternation.empty() ? "(?:" : "|(?:") + std::string(family) + ")";
    return alternation;
}

const WholeStringPattern& familyPattern() {
    static const WholeStringPattern pattern(familyAlternation(), "VazadarTelemetry/ModelName");
    return pattern;
}

// Spaces (category Zs) and tabs; line breaks are not blank here.
bool isBlank(char32_t c) { return c == U'\t' || unicode::generalCategory(c) == U_SPACE_SEPARATOR; }

std::string trimmedLowercase(std::string_view name) {
    if (unicode::isASCII(name)) {
        size_t begin = 0, end = name.size();
        while (begin < end && (name[begin] == ' ' || name[begin] == '\t')) ++begin;
        while (end > begin && (name[end - 1] == ' ' || name[end - 1] == '\t')) --end;
        std::string out(name.substr(begin, end - begin));
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::u32string points = unicode::decodeUTF8(name);
    size_t begin = 0, end = points.size();
    while (begin < end && isBlank(points[begin])) ++begin;
    while (end > begin && isBlank(points[end - 1])) --end;
    return unicode::lowercased(unicode::encodeUTF8(std::u32string_view(points).substr(begin, end - begin)));
}

}  // namespace

std::optional<std::string> ModelName::sanitize(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string value = trimmedLowercase(*name);
    if (value.empty()) return std::nullopt;
    if (value.back() == ']') {
        if (auto open = value.rfind('['); open != std::string::npos) value.erase(open);
    }
    if (isAllowed(value)) return value;
    return std::string(fallback);
}

bool ModelName::isAllowed(std::string_view name) {
    if (name == fallback) return true;
    if (name.size() < minLength || name.size() > maxLength) return false;
    if (name.find_first_not_of(alphabet) != std::string_view::npos) return false;
    return familyPattern().matches(name);
}

}  // namespace vazadar
