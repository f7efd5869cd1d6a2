#pragma once
// Builds the ZCode integration behind its interface.
#include <functional>
#include <memory>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/ZCode/ZCodeEnvironment.hpp"

namespace vazadar {

struct ZCodeIntegrationFactory {
    ZCodeIntegrationFactory() = delete;
    // A new integration with the default environment, after `adjust` when given.
    static std::shared_ptr<AgentIntegrating> make(const std::function<void(ZCodeEnvironment&)>& adjust = {});
};

}  // namespace vazadar
