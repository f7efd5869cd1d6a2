#pragma once
// What a report-only status-hook integration needs from outside, each part replaceable.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarIntegration/Core/IntegrationVariant.hpp"

namespace vazadar {

struct StatusHookEnvironment {
    std::filesystem::path home;
    std::filesystem::path supportDirectory;
    std::function<std::optional<std::filesystem::path>()> locateApp;
    IntegrationVariant variant = IntegrationVariant::current();
    // The endpoint and token the hook server expects now; curl files naming others read as
    // outdated. Unset or nothing: not compared.
    std::function<std::optional<std::pair<HookEndpoint, std::string>>()> expectedHook;

    // The home folder and support folder from AppPaths; no locator.
    static StatusHookEnvironment standard();
};

}  // namespace vazadar
