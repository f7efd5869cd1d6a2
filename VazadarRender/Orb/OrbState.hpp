#pragma once
// The twelve looks of a session orb.
#include <array>
#include <optional>
#include <string_view>

#include "VazadarContracts/Session/SessionActivity.hpp"

namespace vazadar {

enum class OrbState { empty, offline, idle, starting, thinking, tool, streaming, permission, question, done, error, compacting };

inline constexpr std::array<OrbState, 12> orbStateAllCases{
    OrbState::empty,     OrbState::offline,   OrbState::idle,       OrbState::starting,
    OrbState::thinking,  OrbState::tool,      OrbState::streaming,  OrbState::permission,
    OrbState::question,  OrbState::done,      OrbState::error,      OrbState::compacting,
};

std::string_view toString(OrbState state);  // the case name
template <class E>
std::optional<E> fromString(std::string_view raw);
template <>
std::optional<OrbState> fromString<OrbState>(std::string_view raw);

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
