#pragma once
// The light markdown of focus transcripts: each source line becomes one block of styled runs
// (heading, list item, paragraph, fenced code line or tool entry). Forgiving: whatever is not
// recognised stays plain text. Characters are grapheme clusters throughout.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vazadar::FocusMarkdown {

struct Span {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool operator==(const Span&) const = default;
};

struct Kind {
    enum class Tag { heading, item, paragraph, code, tool };
    Tag tag = Tag::paragraph;
    int level = 0;       // heading: 1...6
    std::string marker;  // item: "•" or the digits and "."
    int depth = 0;       // item: 0...3

    static Kind heading(int level) { return {Tag::heading, level, {}, 0}; }
    static Kind item(std::string marker, int depth) { return {Tag::item, 0, std::move(marker), depth}; }
    static Kind paragraph() { return {}; }
    static Kind code() { return {Tag::code, 0, {}, 0}; }
    static Kind tool() { return {Tag::tool, 0, {}, 0}; }
    bool operator==(const Kind&) const = default;
};

struct Block {
    Kind kind;
    std::vector<Span> spans;
    bool breakBefore = false;
    bool operator==(const Block&) const = default;
};

// Characters of a line past this many are kept as one plain run, unparsed.
inline constexpr size_t lineCharacterLimit = 4096;

// The blocks of a whole message in source order; nothing for text without content.
std::vector<Block> parse(std::string_view text);
// One transcript tool entry: the tool name in bold, then the rest.
Block toolBlock(std::string_view line);

// The steps.
std::vector<Span> spans(std::string_view line);
std::optional<int> headingLevel(std::string_view trimmedLine);
// (marker, item text) of a trimmed line.
std::optional<std::pair<std::string, std::string>> listItem(std::string_view trimmedLine);
// Horizontal whitespace (tab and space separators) off both ends.
std::string_view trim(std::string_view text);

}  // namespace vazadar::FocusMarkdown
