#include "VazadarIntegration/Antigravity/AntigravityIntegrationFactory.hpp"

#include "VazadarIntegration/Antigravity/AntigravityIntegration.hpp"

namespace vazadar {

std::shared_ptr<AgentIntegrating> AntigravityIntegrationFactory::make(const std::function<void(StatusHookEnvironment&)>& adjust) {
    auto environment = StatusHookEnvironment::standard();
    if (adjust) adjust(environment);
    return std::make_shared<AntigravityIntegration>(std::move(environment));
}

}  // namespace vazadar
