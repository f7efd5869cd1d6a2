#pragma once
// The user's four state colours, each 0xRRGGBB, and the "#rrggbb" colour grammar.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct StateColours {
    uint32_t done = 0x22C55E;
    uint32_t working = 0xEAB308;
    uint32_t waiting = 0xEF4444;
    uint32_t idle = 0x6B7280;

    // The four built-in colours.
    static constexpr StateColours defaults() { return StateColours{}; }
    // "done", "working", "waiting", "idle".
    static const std::array<std::string_view, 4>& stateNames();

    // Reads the dictionary stored under "stateColours": absent, empty or not an object gives
    // the defaults; otherwise each state takes its entry when it is a string that parses,
    // else its own built-in colour.
    static StateColours fromDictionary(const JSON* dictionary);
    static StateColours fromDictionary(const std::optional<JSON>& dictionary);
    // {"done": "#22c55e", ...}: a JSON object of strings.
    JSON dictionaryRepresentation() const;

    // "#" + six lower-case hex digits of the low 24 bits.
    static std::string hexString(uint32_t colour);
    // Exactly "#" and six hex digits (either case); anything else gives nullopt.
    static std::optional<uint32_t> parseHex(std::string_view text);

    std::optional<uint32_t> colour(std::string_view name) const;

    bool operator==(const StateColours&) const = default;
};

void hashInto(Hasher& h, const StateColours& c);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::StateColours);
