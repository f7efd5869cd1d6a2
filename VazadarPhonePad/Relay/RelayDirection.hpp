#pragma once
// Which way a relay message travels. The raw value is the byte the key schedule's transcript
// carries.
#include <cstdint>
#include <optional>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class RelayDirection : uint8_t {
    macToPhone = 1,
    // The phone's answer to a Mac message that kept its ephemeral key for it.
    phoneToMacAnswer = 2,
    // A message the phone starts on its own.
    phoneToMacInitiated = 3,
};

template <>
struct RawValueNames<RelayDirection> {
    static constexpr std::string_view typeName = "RelayDirection";
    static constexpr RawValueTable<RelayDirection, 3> table{{
        {RelayDirection::macToPhone, "macToPhone"},
        {RelayDirection::phoneToMacAnswer, "phoneToMacAnswer"},
        {RelayDirection::phoneToMacInitiated, "phoneToMacInitiated"},
    }};
};

constexpr uint8_t rawValue(RelayDirection direction) { return static_cast<uint8_t>(direction); }

// Nothing for a byte other than 1, 2 or 3.
constexpr std::optional<RelayDirection> relayDirection(uint8_t raw) {
    if (raw < 1 || raw > 3) return std::nullopt;
    return static_cast<RelayDirection>(raw);
}

}  // namespace vazadar
