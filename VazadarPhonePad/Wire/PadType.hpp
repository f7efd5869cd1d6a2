#pragma once
// The record types of the phone pad protocol and their one-byte numbers on the wire.
#include <array>
#include <cstdint>
#include <optional>

namespace vazadar {

enum class PadType : uint8_t {
    hello = 1,
    challenge = 2,
    authenticate = 3,
    ready = 4,
    layout = 5,
    frame = 6,
    touch = 7,
    heartbeat = 8,
    disconnect = 9,
    cancel = 10,
    displayed = 11,
    hostState = 12,
    layoutRequest = 13,
    renderMode = 14,
    state = 15,
    resync = 16,
    settingsGet = 17,
    settings = 18,
    settingsSet = 19,
    settingsResult = 20,
    awayConfig = 21,
    awayConfigAck = 22,
    // Pairing records: nothing on this side serves them.
    pairHello = 32,
    pairChallenge = 33,
    pairProof = 34,
    pairResult = 35,
    codeHello = 36,
    codeChallenge = 37,
    codeReveal = 38,
    codeResult = 39,
    relayOffer = 40,
    relayReply = 41,
    relayRoute = 42,
    instr = 46,
    instrResult = 47,
    approval = 48,
    awayAnswer = 49,
    awayAnswerResult = 50,
};

// Every type in declaration order.
inline constexpr std::array<PadType, 38> allPadTypes{
    PadType::hello,        PadType::challenge,     PadType::authenticate,  PadType::ready,
    PadType::layout,       PadType::frame,         PadType::touch,         PadType::heartbeat,
    PadType::disconnect,   PadType::cancel,        PadType::displayed,     PadType::hostState,
    PadType::layoutRequest, PadType::renderMode,   PadType::state,         PadType::resync,
    PadType::settingsGet,  PadType::settings,      PadType::settingsSet,   PadType::settingsResult,
    PadType::awayConfig,   PadType::awayConfigAck, PadType::pairHello,     PadType::pairChallenge,
    PadType::pairProof,    PadType::pairResult,    PadType::codeHello,     PadType::codeChallenge,
    PadType::codeReveal,   PadType::codeResult,    PadType::relayOffer,    PadType::relayReply,
    PadType::relayRoute,   PadType::instr,         PadType::instrResult,   PadType::approval,
    PadType::awayAnswer,   PadType::awayAnswerResult,
};

constexpr uint8_t rawValue(PadType type) { return static_cast<uint8_t>(type); }

// The type numbered `raw`; nothing for an unassigned number.
constexpr std::optional<PadType> padType(uint8_t raw) {
    constexpr auto assigned = [] {
        std::array<bool, 256> table{};
        for (PadType type : allPadTypes) table[rawValue(type)] = true;
        return table;
    }();
    if (!assigned[raw]) return std::nullopt;
    return static_cast<PadType>(raw);
}

}  // namespace vazadar
