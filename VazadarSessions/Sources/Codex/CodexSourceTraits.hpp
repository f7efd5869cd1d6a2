#pragma once
// Codex requests are answered through its own native channel, and remote Codex sessions are
// replayed by the source's own road.
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

namespace vazadar {

inline constexpr TrackerSourceTraits codexSourceTraits{
    .answersThroughOwnChannel = true,
    .takesLocalHooksOnly = true,
};

}  // namespace vazadar
