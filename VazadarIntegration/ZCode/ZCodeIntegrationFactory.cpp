#include "VazadarIntegration/ZCode/ZCodeIntegrationFactory.hpp"

#include "VazadarIntegration/ZCode/ZCodeIntegration.hpp"

namespace vazadar {

std::shared_ptr<AgentIntegrating> ZCodeIntegrationFactory::make(const std::function<void(ZCodeEnvironment&)>& adjust) {
    auto environment = ZCodeEnvironment::standard();
    if (adjust) adjust(environment);
    return std::make_shared<ZCodeIntegration>(std::move(environment));
}

}  // namespace vazadar
