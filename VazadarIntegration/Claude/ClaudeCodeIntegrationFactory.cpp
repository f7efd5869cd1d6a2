#include "VazadarIntegration/Claude/ClaudeCodeIntegrationFactory.hpp"

#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"

namespace vazadar {

std::shared_ptr<ClaudeCodeIntegrating> ClaudeCodeIntegrationFactory::make(const std::function<void(ClaudeCodeEnvironment&)>& adjust) {
    auto environment = ClaudeCodeEnvironment::standard();
    if (adjust) adjust(environment);
    return std::make_shared<ClaudeCodeIntegration>(std::move(environment));
}

}  // namespace vazadar
