#include "VazadarPhonePad/Wire/PadJSON.hpp"

#include <cmath>

namespace vazadar::PadJSON {
namespace {

constexpr size_t maxSetElements = 32;
constexpr size_t maxElementBytes = 64;

}  // namespace

std::optional<uint64_t> unsignedInteger(const JSONValue* value) {
    if (!value) return std::nullopt;
    const auto number = value->numberValue();
    if (!number || !(*number >= 0 && *number <= static_cast<double>(maxInteger))) return std::nullopt;
    if (*number != std::round(*number)) return std::nullopt;
    return static_cast<uint64_t>(*number);
}

std::optional<std::set<std::string>> stringSet(std::string_view key, const JSONValue& dictionary) {
    const JSONValue* value = dictionary.member(key);
    if (!value) return std::set<std::string>();
    const JSONValue::Array* elements = value->arrayValue();
    if (!elements || elements->size() > maxSetElements) return std::nullopt;
    std::set<std::string> out;
    for (const JSONValue& element : *elements) {
        const auto text = element.stringValue();
        if (!text || text->empty() || text->size() > maxElementBytes) return std::nullopt;
        out.emplace(*text);
    }
    return out;
}

}  // namespace vazadar::PadJSON
