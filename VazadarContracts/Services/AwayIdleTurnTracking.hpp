#pragma once
// Remembers per session whether a turn has ended; safe from any thread.
#include <string>
#include <vector>

#include "VazadarContracts/Services/AwayIdleTurnBinding.hpp"
#include "VazadarContracts/Services/AwayTurnSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AwayIdleTurnTracking {
public:
    // What one sync reports.
    struct EndedTurn {
        AwayTurnSnapshot snapshot;
        AwayIdleTurnBinding binding;

        bool operator==(const EndedTurn&) const = default;
    };
    struct SyncDelta {
        std::vector<EndedTurn> endedTurns;
        std::vector<std::string> becameBusyUIDs;
        std::vector<std::string> removedUIDs;

        bool operator==(const SyncDelta&) const = default;
    };

    virtual ~AwayIdleTurnTracking();

    // Compares every known session with the tracker's entries.
    virtual SyncDelta sync(const std::vector<AwayTurnSnapshot>& snapshots, const std::string& computerID, Date now) = 0;
};

}  // namespace vazadar
