#pragma once
// The twelve looks of a session orb.
#include <string_view>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class OrbState { empty, offline, idle, starting, thinking, tool, streaming, permission, question, done, error, compacting };

template <>
struct RawValueNames<OrbState> {
    static constexpr std::string_view typeName = "OrbState";
    static constexpr RawValueTable<OrbState, 12> table{{
        {OrbState::empty, "empty"},
        {OrbState::offline, "offline"},
        {OrbState::idle, "idle"},
        {OrbState::starting, "starting"},
        {OrbState::thinking, "thinking"},
        {OrbState::tool, "tool"},
        {OrbState::streaming, "streaming"},
        {OrbState::permission, "permission"},
        {OrbState::question, "question"},
        {OrbState::done, "done"},
        {OrbState::error, "error"},
        {OrbState::compacting, "compacting"},
    }};
};

inline constexpr auto orbStateAllCases = allCases<OrbState>;

OrbState orbState(SessionActivity activity);
SessionActivity sessionActivity(OrbState state);
// The word shown for a state ("" for empty, "Writing" for streaming, "Waiting" for permission).
std::string_view label(OrbState state);

constexpr bool isWaiting(OrbState s) { return s == OrbState::permission || s == OrbState::question; }
constexpr bool isResting(OrbState s) { return s == OrbState::offline || s == OrbState::idle || s == OrbState::done; }
// The states whose elapsed time shows as a running clock.
constexpr bool isActive(OrbState s) {
    return s == OrbState::thinking || s == OrbState::tool || s == OrbState::streaming || s == OrbState::permission ||
           s == OrbState::question || s == OrbState::compacting;
}
constexpr bool showsClock(OrbState s) { return isActive(s); }

}  // namespace vazadar
