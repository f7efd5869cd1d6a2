#pragma once
// A strict JSON reader that records the byte range of every value and the offset of every
// member's key, so editors can change a file by inserting and deleting bytes in place.
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vazadar {

struct JSONSpan {
    struct Member;
    enum class Kind { object, array, string, scalar };

    int64_t start = 0;
    int64_t end = 0;
    Kind kind = Kind::scalar;
    std::vector<Member> members;    // object
    std::vector<JSONSpan> elements;  // array
    std::string text;               // string, decoded

    struct ParseError {
        int64_t offset = 0;
        bool operator==(const ParseError&) const = default;
    };

    static std::expected<JSONSpan, ParseError> parse(std::string_view bytes);

    // The first member named `key`, or null.
    const Member* member(std::string_view key) const;

    bool operator==(const JSONSpan&) const;
};

struct JSONSpan::Member {
    std::string key;
    int64_t keyStart = 0;
    JSONSpan value;
    bool operator==(const Member&) const = default;
};

inline bool JSONSpan::operator==(const JSONSpan& other) const {
    return start == other.start && end == other.end && kind == other.kind && members == other.members &&
           elements == other.elements && text == other.text;
}

// Byte edits computed from the spans of unedited data.
namespace JSONSpanEdits {

using Range = std::pair<int64_t, int64_t>;  // [lower, upper)

// The spaces and tabs before offset p when a line feed precedes them; nothing when inline.
std::optional<std::string> indentation(std::string_view bytes, int64_t p);
// Every line but the first prefixed with `indent`.
std::string reindented(std::string_view text, std::string_view indent);
// Ranges that delete the chosen items of one comma-separated list with their separators.
std::vector<Range> removalRanges(const std::vector<int64_t>& starts, const std::vector<int64_t>& ends,
                                 const std::set<size_t>& removing);
// Applied from the highest offset down, so every offset refers to the unedited data.
std::string applyInsertions(std::string_view bytes, std::vector<std::pair<int64_t, std::string>> insertions);
std::string applyRemovals(std::string_view bytes, std::vector<Range> ranges);

}  // namespace JSONSpanEdits

}  // namespace vazadar
