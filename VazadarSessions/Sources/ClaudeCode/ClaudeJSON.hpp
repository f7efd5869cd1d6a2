#pragma once
// Small readers over decoded transcript lines: a member of another JSON type than the one
// asked for counts as missing.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONMember.hpp"

namespace vazadar::claudejson {

// One whole JSON document (nesting pre-scan first); absent on any failure.
inline std::optional<JSON> decode(std::string_view bytes) {
    auto tree = parseJSON(bytes);
    if (!tree) return std::nullopt;
    return std::move(*tree);
}

inline const std::string* stringMember(const JSON& value, std::string_view key) {
    const JSON* m = member(value, key);
    if (!m || !m->is_string()) return nullptr;
    return m->get_ptr<const std::string*>();
}

inline const JSON* arrayMember(const JSON& value, std::string_view key) {
    const JSON* m = member(value, key);
    if (!m || !m->is_array()) return nullptr;
    return m;
}

inline const JSON* objectMember(const JSON& value, std::string_view key) {
    const JSON* m = member(value, key);
    if (!m || !m->is_object()) return nullptr;
    return m;
}

inline bool stringMemberEquals(const JSON& value, std::string_view key, std::string_view expected) {
    const std::string* s = stringMember(value, key);
    return s && *s == expected;
}

inline bool containsBytes(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

}  // namespace vazadar::claudejson
