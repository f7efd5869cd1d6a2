#pragma once
// Everything the ZCode integration takes from outside, each part replaceable.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarIntegration/Core/IntegrationVariant.hpp"

namespace vazadar {

struct ZCodeEnvironment {
    std::filesystem::path home;
    std::filesystem::path supportDirectory;
    std::function<std::optional<std::filesystem::path>()> locateApp;
    std::function<bool()> approvesFromKeypad = [] { return true; };
    // Away mode may hold ZCode's requests for the phone; asked at every use.
    std::function<bool()> awayHoldEnabled = [] { return false; };
    IntegrationVariant variant = IntegrationVariant::current();
    // The endpoint and token the hook server expects now; an endpoint file naming others reads
    // as outdated. Unset or nothing: not compared.
    std::function<std::optional<std::pair<HookEndpoint, std::string>>()> expectedHook;

    // Home and support folder from AppPaths; Away hold from the stored preferences.
    static ZCodeEnvironment standard();

    std::filesystem::path scriptPath() const { return supportDirectory / "bin/vazadar-zcode-hook"; }
    std::filesystem::path endpointFile() const { return supportDirectory / "zcode-hooks/PermissionRequest.curl"; }
    std::filesystem::path originalRecord() const { return supportDirectory / "zcode/original.json"; }
};

}  // namespace vazadar
