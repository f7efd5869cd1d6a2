#pragma once
// Each agent's "outdated" status with its words for the user.
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar::IntegrationOutdated {

IntegrationStatus status(const AgentKind& kind);
inline bool isOutdated(const IntegrationStatus& status) { return status.kind() == IntegrationStatus::Kind::outdated; }

}  // namespace vazadar::IntegrationOutdated
