#pragma once
#include <span>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"

namespace vazadar {

// Slots for surfaces that only need them for a list of sessions.
struct SessionRenderOrder {
    GridSessionOrder order;

    std::vector<SessionSnapshot> apply(std::span<const SessionSnapshot> sessions, Date now);
};

}  // namespace vazadar
