#pragma once
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// How well one agent's hooks are reaching the application.
struct AgentHookHealth {
    std::optional<Date> lastHookAt;
    std::optional<Date> unhookedTurnSince;

    bool operator==(const AgentHookHealth&) const = default;
};

inline void hashInto(Hasher& h, const AgentHookHealth& v) { h.combineAll(v.lastHookAt, v.unhookedTurnSince); }

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AgentHookHealth);
