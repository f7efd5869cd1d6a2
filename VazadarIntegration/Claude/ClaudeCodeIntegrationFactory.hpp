#pragma once
// Builds the Claude Code integration behind its interface.
#include <functional>
#include <memory>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeEnvironment.hpp"

namespace vazadar {

struct ClaudeCodeIntegrationFactory {
    ClaudeCodeIntegrationFactory() = delete;
    // A new integration with the default environment, after `adjust` when given.
    static std::shared_ptr<ClaudeCodeIntegrating> make(const std::function<void(ClaudeCodeEnvironment&)>& adjust = {});
};

}  // namespace vazadar
