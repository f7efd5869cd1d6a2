#pragma once
// Where the Codex integration finds Codex and keeps its own files.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "VazadarContracts/Session/HookEndpoint.hpp"

#include "VazadarIntegration/Core/IntegrationVariant.hpp"

namespace vazadar {

struct CodexEnvironment {
    std::filesystem::path codexHome;
    std::filesystem::path supportDirectory;
    std::function<std::optional<std::filesystem::path>()> locateApp;
    IntegrationVariant variant = IntegrationVariant::current();
    // The endpoint and token the hook server expects now; installed files that name others
    // read as outdated. Unset: not compared.
    std::function<std::optional<std::pair<HookEndpoint, std::string>>()> expectedHook;

    // CODEX_HOME (a leading "~" expanded) else <home>/.codex; the support folder from AppPaths;
    // Codex located by its command line.
    static CodexEnvironment fromProcessEnvironment(const std::map<std::string, std::string>& environment);
    // <supportDirectory>/bin/vazadar-codex-hook
    std::filesystem::path scriptPath() const { return supportDirectory / "bin/vazadar-codex-hook"; }
    std::filesystem::path hooksFile() const { return codexHome / "hooks.json"; }
    std::filesystem::path backupFile() const { return codexHome / ("hooks.json." + variant.id + "-bak"); }
    std::filesystem::path curlConfig(const std::string& event) const {
        return supportDirectory / "codex-hooks" / (event + ".curl");
    }
};

}  // namespace vazadar
