#pragma once
// Refuses pane decisions that come from the agent being decided on: a client process that
// descends from the session's agent process (the agent could otherwise read the discovery
// file and allow its own request).
#include <cstdint>
#include <functional>
#include <optional>

namespace vazadar {

struct PaneDecisionGuard {
    PaneDecisionGuard() = delete;

    // Steps of the ancestry walk; a longer chain is not followed further.
    static constexpr int maxAncestorSteps = 64;
    using ParentLookup = std::function<std::optional<int32_t>(int32_t)>;

    // True when `peer` is `agent` or one of its descendants.
    static bool descendsFrom(int32_t peer, int32_t agent, const ParentLookup& parentOf);
    // Parents read from /proc.
    static ParentLookup processParents();
};

}  // namespace vazadar
