#include "Vazadar/VazadarApp/DetailTiles/FocusMarkdown.hpp"

#include <array>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar::FocusMarkdown {

namespace {

using Characters = std::vector<std::string_view>;

constexpr int8_t spaceSeparator = 12;  // ICU's U_SPACE_SEPARATOR

bool isHorizontalSpace(char32_t c) { return c == U'\t' || unicode::generalCategory(c) == spaceSeparator; }

char32_t firstScalar(std::string_view character) {
    const auto scalars = unicode::decodeUTF8(unicode::prefixUTF8(character, 4));
    return scalars.empty() ? 0 : scalars.front();
}

bool isWhitespace(std::string_view character) { return unicode::isWhitespaceOrNewline(firstScalar(character)); }
bool isLetterOrNumber(std::string_view character) {
    const char32_t c = firstScalar(character);
    return unicode::isLetter(c) || unicode::isNumber(c);
}

std::string join(const Characters& chars, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < chars.size(); ++i) text += chars[i];
    return text;
}

// Next occurrence at or after each index of one delimiter sequence, so every search is one
// lookup instead of a rescan of the line.
class NextTable {
public:
    NextTable(const Characters& chars, std::string_view first, std::string_view second = {})
        : next_(chars.size() + 1, none) {
        const size_t length = second.empty() ? 1 : 2;
        for (size_t i = chars.size(); i-- > 0;) {
            const bool match = chars[i] == first && (length == 1 || (i + 1 < chars.size() && chars[i + 1] == second));
            next_[i] = match ? i : next_[i + 1];
        }
    }
    // The first match k with start < k.
    std::optional<size_t> after(size_t start) const {
        if (start + 1 >= next_.size()) return std::nullopt;
        const size_t k = next_[start + 1];
        if (k == none) return std::nullopt;
        return k;
    }

private:
    static constexpr size_t none = size_t(-1);
    std::vector<size_t> next_;
};

bool isRule(const Characters& chars) {
    if (chars.size() <= 2) return false;
    for (auto c : chars)
        if (c != "-" && c != "*" && c != "_") return false;
    return true;
}

int indentWidth(std::string_view raw) {
    int width = 0;
    for (char c : raw) {
        if (c == ' ') width += 1;
        else if (c == '\t') width += 4;
        else break;
    }
    return width;
}

}  // namespace

std::string_view trim(std::string_view text) {
    auto scalars = unicode::decodeUTF8(text);
    size_t begin = 0, end = scalars.size();
    while (begin < end && isHorizontalSpace(scalars[begin])) ++begin;
    while (end > begin && isHorizontalSpace(scalars[end - 1])) --end;
    // Back to byte offsets: every trimmed scalar is counted by its encoded length.
    size_t front = 0, back = 0;
    for (size_t i = 0; i < begin; ++i) front += unicode::encodeUTF8(std::u32string_view(&scalars[i], 1)).size();
    for (size_t i = end; i < scalars.size(); ++i) back += unicode::encodeUTF8(std::u32string_view(&scalars[i], 1)).size();
    if (front + back >= text.size()) return {};
    return text.substr(front, text.size() - front - back);
}

std::vector<Span> spans(std::string_view line) {
    const Characters all = unicode::graphemeClusters(line);
    const size_t limit = std::min(all.size(), lineCharacterLimit);
    const Characters chars(all.begin(), all.begin() + std::ptrdiff_t(limit));
    const NextTable ticks(chars, "`"), stars(chars, "*"), unders(chars, "_"), doubleStars(chars, "*", "*"),
        doubleUnders(chars, "_", "_"), linkMiddle(chars, "]", "("), closeParen(chars, ")");

    std::vector<Span> out;
    std::string buffer;
    auto flush = [&] {
        if (!buffer.empty()) out.push_back({std::move(buffer)});
        buffer.clear();
    };
    size_t i = 0;
    while (i < chars.size()) {
        const std::string_view c = chars[i];
        if (c == "`") {
            if (auto j = ticks.after(i + 1)) {
                flush();
                out.push_back({join(chars, i + 1, *j), false, false, true});
                i = *j + 1;
                continue;
            }
        }
        if (c == "*" || c == "_") {
            const NextTable& single = c == "*" ? stars : unders;
            const NextTable& pair = c == "*" ? doubleStars : doubleUnders;
            if (i + 1 < chars.size() && chars[i + 1] == c && i + 2 < chars.size() && !isWhitespace(chars[i + 2])) {
                if (auto j = pair.after(i + 2)) {
                    flush();
                    out.push_back({join(chars, i + 2, *j), true, false, false});
                    i = *j + 2;
                    continue;
                }
            }
            const bool opens = i + 1 < chars.size() && !isWhitespace(chars[i + 1]) && chars[i + 1] != c &&
                               (c == "*" || i == 0 || !isLetterOrNumber(chars[i - 1]));
            if (opens) {
                if (auto j = single.after(i + 1); j && !isWhitespace(chars[*j - 1])) {
                    flush();
                    out.push_back({join(chars, i + 1, *j), false, true, false});
                    i = *j + 1;
                    continue;
                }
            }
        }
        if (c == "[") {
            if (auto e = linkMiddle.after(i + 1)) {
                if (auto u = closeParen.after(*e + 2)) {
                    flush();
                    if (*e > i + 1) out.push_back({join(chars, i + 1, *e)});
                    i = *u + 1;
                    continue;
                }
            }
        }
        buffer += c;
        ++i;
    }
    for (size_t k = limit; k < all.size(); ++k) buffer += all[k];
    flush();
    return out;
}

std::optional<int> headingLevel(std::string_view line) {
    size_t count = 0;
    while (count < line.size() && line[count] == '#') ++count;
    if (count < 1 || count > 6 || count >= line.size() || line[count] != ' ') return std::nullopt;
    return int(count);
}

std::optional<std::pair<std::string, std::string>> listItem(std::string_view line) {
    if (line.size() >= 2 && (line[0] == '-' || line[0] == '*' || line[0] == '+') && line[1] == ' ')
        return std::pair{std::string("\u2022"), std::string(line.substr(2))};
    size_t digits = 0;
    while (digits < line.size() && digits < 4 && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits < 1 || digits > 3) return std::nullopt;
    if (digits + 1 >= line.size() || (line[digits] != '.' && line[digits] != ')') || line[digits + 1] != ' ')
        return std::nullopt;
    return std::pair{std::string(line.substr(0, digits)) + ".", std::string(line.substr(digits + 2))};
}

std::vector<Block> parse(std::string_view text) {
    // Lines end at line feed characters; a carriage return before one forms one character with it.
    std::vector<std::string_view> lines;
    size_t start = 0, offset = 0;
    for (auto character : unicode::graphemeClusters(text)) {
        if (character == "\n") {
            lines.push_back(text.substr(start, offset - start));
            start = offset + 1;
        }
        offset += character.size();
    }
    lines.push_back(text.substr(start));

    std::vector<Block> out;
    bool inCode = false, breakPending = false;
    auto emit = [&](Kind kind, std::vector<Span> spans) {
        out.push_back({std::move(kind), std::move(spans), breakPending});
        breakPending = false;
    };
    for (std::string_view raw : lines) {
        const std::string_view line = trim(raw);
        if (line.starts_with("```")) {
            inCode = !inCode;
            breakPending = !out.empty();
            continue;
        }
        if (inCode) {
            emit(Kind::code(), {{raw.empty() ? std::string(" ") : std::string(raw), false, false, true}});
            continue;
        }
        if (line.empty() || isRule(unicode::graphemeClusters(line))) {
            breakPending = !out.empty();
            continue;
        }
        if (auto level = headingLevel(line)) {
            size_t hashes = line.find_first_not_of('#');
            emit(Kind::heading(*level), spans(trim(line.substr(hashes))));
            continue;
        }
        if (auto item = listItem(line)) {
            emit(Kind::item(std::move(item->first), std::min(indentWidth(raw) / 2, 3)), spans(item->second));
            continue;
        }
        emit(Kind::paragraph(), spans(line));
    }
    return out;
}

Block toolBlock(std::string_view line) {
    std::string_view rest = trim(line);
    if (rest.starts_with("\u203A")) rest = trim(rest.substr(3));
    size_t nameEnd = 0;
    for (auto character : unicode::graphemeClusters(rest)) {
        if (isWhitespace(character)) break;
        nameEnd += character.size();
    }
    Block block{Kind::tool(), {{std::string(rest.substr(0, nameEnd)), true, false, false}}, false};
    const std::string_view tail = trim(rest.substr(nameEnd));
    if (!tail.empty()) block.spans.push_back({" " + std::string(tail)});
    return block;
}

}  // namespace vazadar::FocusMarkdown
