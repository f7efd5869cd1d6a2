#include "Vazadar/VazadarApp/Text/PopoverText.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::PopoverText {

namespace {

// ICU's general category of the space separators (Zs).
constexpr int8_t spaceSeparatorCategory = 12;

// The code point at `i` and its length in bytes; a stray byte reads as itself.
std::pair<char32_t, size_t> codePointAt(std::string_view text, size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + n > text.size()) n = 1;
    if (n == 1) return {b, 1};
    char32_t cp = b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return {b, 1};
        cp = (cp << 6) | (c & 0x3F);
    }
    return {cp, n};
}

bool isHorizontalSpace(char32_t c) {
    if (c == '\t' || c == ' ') return true;
    if (c < 0x80) return false;
    return unicode::generalCategory(c) == spaceSeparatorCategory;
}

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

int64_t wholeSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    return saturatingIntegerCast<int64_t>(seconds);
}

}  // namespace

std::string relativeAgeText(double seconds) {
    const int64_t minutes = wholeSeconds(seconds) / 60;
    if (minutes < 1) return "just now";
    if (minutes < 60) return fmt::format("{} min ago", minutes);
    return fmt::format("{} h ago", minutes / 60);
}

std::string countdownText(bool running, double seconds) {
    const int64_t s = wholeSeconds(seconds);
    if (running && s <= 3599) return fmt::format("{}:{:02}", s / 60, s % 60);
    if (s <= 59) return fmt::format("{}s", s);
    if (s <= 3599) return fmt::format("{}m", s / 60);
    if (s <= 86399) return fmt::format("{}h", s / 3600);
    return fmt::format("{}d", s / 86400);
}

std::string hookListenerDescription(const std::optional<HookEndpoint>& endpoint) {
    if (!endpoint) return "not listening";
    if (const auto* tcp = endpoint->asTCP()) return fmt::format("127.0.0.1:{}", tcp->port);
    return "private socket on this computer";
}

std::string abbreviatingWithTilde(std::string_view path) {
    std::string home = AppPaths::home().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (home.empty() || home == "/") return std::string(path);
    if (path == home) return "~";
    if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/')
        return "~" + std::string(path.substr(home.size()));
    return std::string(path);
}

// Calls `each` with every non-empty line.
template <class F>
void forEachLine(std::string_view text, F&& each) {
    size_t start = 0, i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // ASCII other than the breaks is the common case.
        if (b >= 0x20 && b < 0x80) {
            ++i;
            continue;
        }
        auto [cp, n] = codePointAt(text, i);
        if (isLineBreak(cp)) {
            if (i > start) each(text.substr(start, i - start));
            i += n;
            start = i;
        } else {
            i += n;
        }
    }
    if (start < text.size()) each(text.substr(start));
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    forEachLine(text, [&](std::string_view line) { out.push_back(line); });
    return out;
}

size_t lineCount(std::string_view text) {
    size_t count = 0;
    forEachLine(text, [&](std::string_view) { ++count; });
    return count;
}

std::string_view trimHorizontal(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        auto [cp, n] = codePointAt(text, begin);
        if (!isHorizontalSpace(cp)) break;
        begin += n;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        auto [cp, n] = codePointAt(text, start);
        if (start + n != end || !isHorizontalSpace(cp)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string firstLine(std::string_view text) {
    auto all = lines(text);
    if (all.empty()) return {};
    return std::string(trimHorizontal(all.front()));
}

std::string lastNonEmptyLine(std::string_view text) {
    auto all = lines(text);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto trimmed = trimHorizontal(*it);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return {};
}

std::pair<std::string, std::string> splitLeadingWord(std::string_view text) {
    const std::string line = firstLine(text);
    const size_t separator = line.find_first_of(" \t");
    if (separator == std::string::npos) return {line, {}};
    return {line.substr(0, separator), std::string(trimHorizontal(std::string_view(line).substr(separator)))};
}

}  // namespace vazadar::PopoverText
