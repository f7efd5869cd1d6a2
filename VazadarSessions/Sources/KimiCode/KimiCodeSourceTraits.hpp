#pragma once
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

// Kimi Code's hooks only report; its requests are answered through a local Kimi server, and
// its sessions are local.
namespace vazadar {

inline constexpr TrackerSourceTraits kimiCodeSourceTraits{
    .answersThroughOwnChannel = true,
    .takesLocalHooksOnly = true,
};

}  // namespace vazadar
