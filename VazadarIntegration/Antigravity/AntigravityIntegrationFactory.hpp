#pragma once
// Builds the Antigravity integration behind its interface.
#include <functional>
#include <memory>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"

namespace vazadar {

struct AntigravityIntegrationFactory {
    AntigravityIntegrationFactory() = delete;
    // A new integration with the default environment, after `adjust` when given.
    static std::shared_ptr<AgentIntegrating> make(const std::function<void(StatusHookEnvironment&)>& adjust = {});
};

}  // namespace vazadar
