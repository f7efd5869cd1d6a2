#pragma once
// A strict JSON scanner over the bytes of one line or file: validates values without keeping
// them, decodes string tokens and picks top-level members of an object as raw text. No
// document tree is ever built.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vazadar-mcp/ParsedRequest.hpp"

namespace vazadar::mcp {

class StrictJSONScanner {
public:
    // Values nested deeper than this fail.
    static constexpr int maxDepth = 64;

    explicit StrictJSONScanner(std::string_view bytes) : bytes_(bytes) {}

    std::size_t cursor() const { return cursor_; }
    void skipWhitespace();
    bool atEnd() const { return cursor_ >= bytes_.size(); }
    // Validates one value at the cursor and leaves the cursor after it.
    bool skipValue(int depth);
    // Skips whitespace, then decodes one string token.
    std::optional<std::string> decodeString();

    // The chosen members of the one object that is the whole input (whitespace around it
    // allowed), each as its raw text; a later duplicate replaces an earlier one.
    static std::optional<std::map<std::string, std::string>> pickMembers(std::string_view bytes,
                                                                         const std::vector<std::string_view>& keys);
    static ParsedRequest parseRequest(std::string_view bytes);
    // The bytes between the quotes of a raw string text, escapes left as they stand.
    static std::optional<std::string> literalContent(std::string_view raw);
    // `text` made safe to stand between quotes in JSON output.
    static std::string jsonEscape(std::string_view text);
    // Invalid UTF-8 sequences replaced by U+FFFD.
    static std::string validUTF8(std::string_view bytes);

private:
    // Validates one string token; appends its decoded bytes to `decoded` when given.
    bool scanString(std::string* decoded);
    bool expectLiteral(std::string_view word);
    bool skipNumber();
    std::optional<unsigned> hexUnit();
    // Members of the object whose "{" is at the cursor; `onMember` gets the decoded key and the
    // value's start and must skip the value. Leaves the cursor after the "}".
    template <typename OnMember>
    bool scanObject(OnMember&& onMember);

    std::string_view bytes_;
    std::size_t cursor_ = 0;
};

}  // namespace vazadar::mcp
