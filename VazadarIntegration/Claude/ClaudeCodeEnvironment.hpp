#pragma once
// Paths, command-line location, time-outs and policies of the Claude Code integration.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "VazadarIntegration/Core/IntegrationVariant.hpp"

namespace vazadar {

struct ClaudeCodeEnvironment {
    std::filesystem::path configDirectory;
    std::filesystem::path marketplaceDirectory;
    // When set, the claude child's whole environment; else it inherits ours.
    std::optional<std::map<std::string, std::string>> processEnvironment;
    std::function<std::optional<std::filesystem::path>()> locateCLI;
    double commandTimeout = 30.0;
    double selfTestTimeout = 1.0;
    bool acceptsTCPEndpoint = false;
    std::function<bool()> approvesFromKeypad = [] { return true; };
    std::function<bool()> awayHoldEnabled = [] { return false; };
    IntegrationVariant variant = IntegrationVariant::current();
    std::filesystem::path home;

    // CLAUDE_CONFIG_DIR (a leading "~" expanded) else ~/.claude; the plugin under the
    // support folder; the claude command line from CLILocator; Away holds from the settings.
    static ClaudeCodeEnvironment standard();
    // The folder of the hook error log.
    std::filesystem::path supportFolder() const { return marketplaceDirectory.parent_path(); }
};

}  // namespace vazadar
