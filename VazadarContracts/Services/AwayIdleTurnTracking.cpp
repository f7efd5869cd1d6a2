#include "VazadarContracts/Services/AwayIdleTurnTracking.hpp"

namespace vazadar {

AwayIdleTurnTracking::~AwayIdleTurnTracking() = default;

}  // namespace vazadar
