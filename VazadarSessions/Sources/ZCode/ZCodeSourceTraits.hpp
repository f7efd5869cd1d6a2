#pragma once
// ZCode's hooks only feed its held approvals, and remote ZCode sessions are replayed by the
// source's own road.
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

namespace vazadar {

inline constexpr TrackerSourceTraits zcodeSourceTraits{
    .takesLocalHooksOnly = true,
    .hooksOnlyFeedHeldRequests = true,
};

}  // namespace vazadar
