#include "VazadarContracts/Palette/StateColours.hpp"

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

const std::array<std::string_view, 4>& StateColours::stateNames() {
    static const std::array<std::string_view, 4> names{"done", "working", "waiting", "idle"};
    return names;
}

std::optional<uint32_t> StateColours::parseHex(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

std::string StateColours::hexString(uint32_t colour) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(7, '#');
    uint32_t v = colour & 0xFFFFFFu;
    for (size_t i = 6; i >= 1; --i) {
        out[i] = digits[v & 0xF];
        v >>= 4;
    }
    return out;
}

std::optional<uint32_t> StateColours::colour(std::string_view name) const {
    if (name == "done") return done;
    if (name == "working") return working;
    if (name == "waiting") return waiting;
    if (name == "idle") return idle;
    return std::nullopt;
}

StateColours StateColours::fromDictionary(const JSON* dictionary) {
    const StateColours builtIn = defaults();
    if (dictionary == nullptr || !dictionary->is_object() || dictionary->empty()) return builtIn;
    auto pick = [&](const char* key, uint32_t fallback) {
        auto it = dictionary->find(key);
        if (it == dictionary->end() || !it->is_string()) return fallback;
        return parseHex(it->get_ref<const std::string&>()).value_or(fallback);
    };
    return StateColours{
        pick("done", builtIn.done),
        pick("working", builtIn.working),
        pick("waiting", builtIn.waiting),
        pick("idle", builtIn.idle),
    };
}

JSON StateColours::dictionaryRepresentation() const {
    JSON out = JSON::object();
    out["done"] = hexString(done);
    out["working"] = hexString(working);
    out["waiting"] = hexString(waiting);
    out["idle"] = hexString(idle);
    return out;
}

void hashInto(Hasher& h, const StateColours& c) {
    h.combineAll(c.done, c.working, c.waiting, c.idle);
}

StateColours StateColours::fromDictionary(const std::optional<JSON>& dictionary) {
    return fromDictionary(dictionary ? &*dictionary : nullptr);
}

}  // namespace vazadar
