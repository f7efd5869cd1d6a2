#pragma once
// Stands in until the real service lands: tracks nothing and reports no change.
#include "VazadarContracts/Services/AwayIdleTurnTracking.hpp"

namespace vazadar {

class InertAwayIdleTurnTracker final : public AwayIdleTurnTracking {
public:
    SyncDelta sync(const std::vector<AwayTurnSnapshot>& snapshots, const std::string& computerID, Date now) override;
};

}  // namespace vazadar
