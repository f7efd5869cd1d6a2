#pragma once
// Builds the Kimi Code integration behind its interface.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"

namespace vazadar {

struct KimiCodeIntegrationFactory {
    KimiCodeIntegrationFactory() = delete;
    // A new integration with the default environment, after `adjust` when given.
    static std::shared_ptr<AgentIntegrating> make(const std::function<void(StatusHookEnvironment&)>& adjust = {});
    // The desktop app from `locateDesktopApp`, else an executable <home>/.kimi-code/bin/kimi.
    static std::function<std::optional<std::filesystem::path>()> locator(
        const std::filesystem::path& home, std::function<std::optional<std::filesystem::path>()> locateDesktopApp);
};

}  // namespace vazadar
