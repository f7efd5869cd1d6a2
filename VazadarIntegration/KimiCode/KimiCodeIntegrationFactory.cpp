#include "VazadarIntegration/KimiCode/KimiCodeIntegrationFactory.hpp"

#include "VazadarIntegration/KimiCode/KimiCodeIntegration.hpp"

namespace vazadar {

std::shared_ptr<AgentIntegrating> KimiCodeIntegrationFactory::make(const std::function<void(StatusHookEnvironment&)>& adjust) {
    auto environment = KimiCodeIntegration::defaultEnvironment();
    if (adjust) adjust(environment);
    return std::make_shared<KimiCodeIntegration>(std::move(environment));
}

std::function<std::optional<std::filesystem::path>()> KimiCodeIntegrationFactory::locator(
    const std::filesystem::path& home, std::function<std::optional<std::filesystem::path>()> locateDesktopApp) {
    return KimiCodeIntegration::locator(home, std::move(locateDesktopApp));
}

}  // namespace vazadar
