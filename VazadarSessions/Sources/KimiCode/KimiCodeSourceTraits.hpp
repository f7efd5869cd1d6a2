#pragma once
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

// Kimi Code's hooks only report and its sessions are local. Its requests are answered through
// a local Kimi server by the source itself; the hook server never holds them.
namespace vazadar {

inline constexpr TrackerSourceTraits kimiCodeSourceTraits{
    .takesLocalHooksOnly = true,
};

}  // namespace vazadar
