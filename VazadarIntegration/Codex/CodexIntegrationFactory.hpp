#pragma once
// Builds the Codex integration behind its interface, from the process environment read at the call.
#include <functional>
#include <memory>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Codex/CodexEnvironment.hpp"

namespace vazadar {

struct CodexIntegrationFactory {
    CodexIntegrationFactory() = delete;
    // A new integration with the default environment, after `adjust` when given.
    static std::shared_ptr<AgentIntegrating> make(const std::function<void(CodexEnvironment&)>& adjust = {});
};

}  // namespace vazadar
