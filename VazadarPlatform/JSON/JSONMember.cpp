#include "VazadarPlatform/JSON/JSONMember.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

const JSON* member(const JSON& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const JSON* member(const JSON* object, std::string_view key) { return object ? member(*object, key) : nullptr; }

std::optional<std::string> nonEmptyString(const JSON& object, std::string_view key) {
    const JSON* m = member(object, key);
    if (!m || !m->is_string()) return std::nullopt;
    const auto& s = m->get_ref<const std::string&>();
    if (s.empty()) return std::nullopt;
    return s;
}

std::optional<std::string> nonEmptyString(const JSON* object, std::string_view key) {
    return object ? nonEmptyString(*object, key) : std::nullopt;
}

template <std::same_as<JSONValue> Value>
std::optional<std::string> nonEmptyString(const Value& object, std::string_view key) {
    const JSONValue* m = object.member(key);
    if (!m) return std::nullopt;
    auto s = m->stringValue();
    if (!s || s->empty()) return std::nullopt;
    return std::string(*s);
}
template std::optional<std::string> nonEmptyString<JSONValue>(const JSONValue& object, std::string_view key);

}  // namespace vazadar
