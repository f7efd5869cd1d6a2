#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"

#include <cmath>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar::AdapterFieldRules {

namespace {

bool isBidiMark(char32_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

bool isControl(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

int64_t scalarCount(std::string_view text) { return static_cast<int64_t>(unicode::decodeUTF8(text).size()); }

std::string stringRule(int64_t min, int64_t max) {
    return ": a string of " + std::to_string(min) + " to " + std::to_string(max) + " characters";
}

bool onlyBytes(std::string_view text, size_t maxBytes, std::string_view extra) {
    if (text.empty() || text.size() > maxBytes) return false;
    for (unsigned char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  extra.find(static_cast<char>(c)) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000; }

}  // namespace

std::string sanitizedText(std::string_view text, bool allowNewlines) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : unicode::decodeUTF8(text)) {
        if (isBidiMark(c)) continue;
        if (isControl(c) && !(allowNewlines && (c == '\t' || c == '\n'))) c = ' ';
        unicode::appendUTF8(out, c);
    }
    return out;
}

std::optional<std::string> string(const JSONValue* value, const std::string& field, int64_t min, int64_t max,
                                  bool required) {
    if (!value) {
        if (required) throw invalidField(field, ": required");
        return std::nullopt;
    }
    auto text = value->stringValue();
    if (!text) throw invalidField(field, stringRule(min, max));
    auto n = scalarCount(*text);
    if (n < min || n > max) throw invalidField(field, stringRule(min, max));
    return std::string(*text);
}

std::optional<std::string> visibleText(const JSONValue* value, const std::string& field, int64_t min, int64_t max,
                                       bool required, bool allowNewlines) {
    if (!value) {
        if (required) throw invalidField(field, ": required");
        return std::nullopt;
    }
    auto text = value->stringValue();
    if (!text) throw invalidField(field, stringRule(min, max));
    auto cleaned = sanitizedText(*text, allowNewlines);
    auto scalars = unicode::decodeUTF8(cleaned);
    auto n = static_cast<int64_t>(scalars.size());
    std::string visibleRule = ": a string of " + std::to_string(min) + " to " + std::to_string(max) + " visible characters";
    if (n < min || n > max) throw invalidField(field, visibleRule);
    if (min > 0) {
        bool visible = false;
        for (char32_t c : scalars) visible = visible || !isBlank(c);
        if (!visible) throw invalidField(field, visibleRule);
    }
    return cleaned;
}

std::optional<bool> boolean(const JSONValue* value, const std::string& field) {
    if (!value) return std::nullopt;
    auto b = value->boolValue();
    if (!b) throw invalidField(field, ": true or false");
    return b;
}

std::optional<double> number(const JSONValue* value, const std::string& field, double min, std::optional<double> max,
                             std::optional<double> below) {
    if (!value) return std::nullopt;
    auto n = value->numberValue();
    bool ok = n && std::isfinite(*n) && *n >= min && (!max || *n <= *max) && (!below || *n < *below);
    if (!ok) {
        std::string rule = ": a number from " + numberText(min) + " to ";
        rule += max ? numberText(*max) : "below " + numberText(below.value_or(0));
        throw invalidField(field, rule);
    }
    return *n;
}

std::optional<int64_t> integer(const JSONValue* value, const std::string& field, int64_t min, int64_t max) {
    if (!value) return std::nullopt;
    auto n = value->numberValue();
    if (n && std::isfinite(*n) && std::trunc(*n) == *n && *n >= static_cast<double>(min) && *n <= static_cast<double>(max))
        return static_cast<int64_t>(*n);
    throw invalidField(field, ": an integer from " + std::to_string(min) + " to " + std::to_string(max));
}

std::string identifier(std::string_view text, const std::string& field) {
    if (!onlyBytes(text, 128, "._:-")) throw invalidField(field, ": 1 to 128 of A-Z a-z 0-9 . _ : -");
    return std::string(text);
}

std::string shortIdentifier(const JSONValue* value, const std::string& field) {
    auto text = value ? value->stringValue() : std::nullopt;
    if (!text || !onlyBytes(*text, 64, "._-")) throw invalidField(field, ": 1 to 64 of A-Z a-z 0-9 . _ -");
    return std::string(*text);
}

std::optional<SessionActivity> activityNamed(std::string_view name) { return fromString<SessionActivity>(name); }

std::optional<ToolKind> toolKindNamed(std::string_view name) { return fromString<ToolKind>(name); }

std::string utf8Suffix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t start = text.size() - maxBytes;
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
    return std::string(text.substr(start));
}

bool isReverseDNSBundleID(std::string_view text) {
    if (text.size() < 3 || text.size() > 128 || !onlyBytes(text, 128, ".-")) return false;
    if (text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos) return false;
    return text.find('.') != std::string_view::npos;
}

bool isValidURLScheme(std::string_view text) {
    if (text.empty() || text.size() > 32 || text.front() < 'a' || text.front() > 'z') return false;
    for (unsigned char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return false;
    return true;
}

std::string numberText(double value) {
    if (value == 0) value = 0.0;
    auto text = formatShortest(value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace vazadar::AdapterFieldRules
