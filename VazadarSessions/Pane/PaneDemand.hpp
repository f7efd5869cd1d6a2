#pragma once
// What the pane clients want of the application: how many watch, at what rate, in which
// form factor. Pure: the endpoint hands it the held polls and the last subscriber.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "VazadarContracts/Services/PaneDemandMode.hpp"
#include "VazadarSessions/Pane/PaneFormFactorValue.hpp"
#include "VazadarSessions/Pane/SubscriberVisibility.hpp"

namespace vazadar {

struct PaneDemand {
    int64_t subscriberCount = 0;
    PaneDemandMode mode;
    PaneFormFactorValue formFactor = PaneFormFactorValue::automatic;

    // One held poll, or the last one within its grace window.
    struct Watcher {
        SubscriberVisibility visibility;
        std::optional<int32_t> peerPID;
        PaneFormFactorValue formFactor = PaneFormFactorValue::automatic;
    };

    // The rate a client that declared nothing gets while it is in front.
    static constexpr int64_t legacyFPS = 30;

    // `held` are the held polls; `recent` the last subscriber when no poll is held and it is
    // still within its window. `inFront` is asked for peers with a process id.
    static PaneDemand compute(const std::vector<Watcher>& held, const std::optional<Watcher>& recent,
                              PaneFormFactorValue requested, const std::function<bool(int32_t)>& inFront);

    bool operator==(const PaneDemand&) const = default;
};

}  // namespace vazadar
