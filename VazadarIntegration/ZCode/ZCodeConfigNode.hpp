#pragma once
// One value of ZCode's config.json as written: object members in file order (repeats kept),
// every key and scalar with its exact text, so untouched parts are written back unchanged.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vazadar::ZCodeConfig {

struct Member;

struct Node {
    enum class Kind { object, array, scalar };

    Kind kind = Kind::scalar;
    std::vector<Member> members;  // object
    std::vector<Node> elements;   // array
    std::string raw;              // scalar: the text as written, quotes and escapes included
    std::optional<std::string> string;  // scalar: the decoded text of a JSON string

    static Node object(std::vector<Member> members = {});
    static Node array(std::vector<Node> elements = {});
    static Node scalar(std::string raw, std::optional<std::string> string = std::nullopt);
    // A JSON string scalar written with OrderedJSON::quote.
    static Node quoted(std::string_view text);

    bool isObject() const { return kind == Kind::object; }
    bool isArray() const { return kind == Kind::array; }
    bool isString() const { return kind == Kind::scalar && string.has_value(); }
    // A scalar whose raw text is exactly `text`.
    bool isLiteral(std::string_view text) const { return kind == Kind::scalar && !string && raw == text; }

    // The value of the first member named `key`; null when none or not an object.
    const Node* member(std::string_view key) const;
    Node* mutableMember(std::string_view key);
    // The first member named `key`, made an empty object when it is not one, appended when
    // missing.
    Node& objectMember(std::string_view key);
    // An object of the members not named `key`; an empty object for a non-object.
    Node removingMembers(std::string_view key) const;
    // Replaces the first member named `key` in place, else appends it with a quoted key.
    void setMember(std::string_view key, Node value);
    // Replaces the first member named `key` in place, else inserts it first.
    void setMemberFirst(std::string_view key, Node value);

    bool operator==(const Node& other) const;
};

struct Member {
    std::string key;     // decoded
    std::string rawKey;  // as written, quotes included
    Node value;
    bool operator==(const Member&) const = default;
};

inline bool Node::operator==(const Node& other) const {
    return kind == other.kind && members == other.members && elements == other.elements && raw == other.raw &&
           string == other.string;
}

// The scalar true, as "enabled" is written.
const Node& trueValue();

}  // namespace vazadar::ZCodeConfig
