#pragma once
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

// Antigravity's hooks only report and its conversations are local; its questions are answered
// through the app's language server by the source itself.
namespace vazadar {

inline constexpr TrackerSourceTraits antigravitySourceTraits{
    .takesLocalHooksOnly = true,
};

}  // namespace vazadar
