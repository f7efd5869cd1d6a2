#include "VazadarContracts/Services/Inert/InertAwayIdleTurnTracker.hpp"

namespace vazadar {

AwayIdleTurnTracking::SyncDelta InertAwayIdleTurnTracker::sync(const std::vector<AwayTurnSnapshot>&,
                                                               const std::string&, Date) {
    return {};
}

}  // namespace vazadar
