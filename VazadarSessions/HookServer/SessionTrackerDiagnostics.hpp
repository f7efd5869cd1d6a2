#pragma once
#include <optional>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// Counters for the diagnostics view.
struct SessionTrackerDiagnostics {
    int hookRequests = 0;
    int undecodableEvents = 0;
    int droppedEvents = 0;
    int rejectedRequests = 0;
    int registryParseFailures = 0;
    int reconcilerFailures = 0;
    std::optional<Date> lastHookAt;

    bool operator==(const SessionTrackerDiagnostics&) const = default;
};

inline void hashInto(Hasher& h, const SessionTrackerDiagnostics& v) {
    h.combineAll(v.hookRequests, v.undecodableEvents, v.droppedEvents, v.rejectedRequests, v.registryParseFailures,
                 v.reconcilerFailures, v.lastHookAt);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::SessionTrackerDiagnostics);
