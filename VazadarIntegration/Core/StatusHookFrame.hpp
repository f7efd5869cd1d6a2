#pragma once
// The parts the report-only status-hook integrations share: their script, one curl file per
// event, the version file, the copies of the agent's configuration and its guarded write.
// Runs on the owning integration's queue.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarIntegration/Core/OwnedFileAccess.hpp"
#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"

namespace vazadar {

class StatusHookFrame {
public:
    static constexpr std::string_view version = "1.0.0";

    struct Names {
        AgentKind agent;
        std::string subject;          // "Antigravity"
        std::string configuration;    // below home: ".gemini/config/hooks.json"
        std::string configurationName;  // "hooks.json"
        std::string script;           // "vazadar-antigravity-hook"
        std::string hookFolder;       // "antigravity-hooks"
        std::string originalCopy;     // "original-hooks.json"
        std::string lastCopy;         // "last-hooks.json"
        std::vector<std::string> events;
    };

    StatusHookFrame(Names names, StatusHookEnvironment environment);

    const Names& names() const { return names_; }
    const StatusHookEnvironment& environment() const { return environment_; }
    const OwnedFileAccess& files() const { return files_; }

    std::filesystem::path scriptPath() const;
    std::filesystem::path hookFolder() const;
    std::filesystem::path configurationPath() const;
    std::filesystem::path curlPath(const std::string& event) const;
    std::filesystem::path originalCopyPath() const { return hookFolder() / names_.originalCopy; }
    std::filesystem::path lastCopyPath() const { return hookFolder() / names_.lastCopy; }
    std::filesystem::path versionPath() const { return hookFolder() / "version"; }

    std::string scriptText() const;
    std::string curlText(const HookEndpoint& endpoint, const std::string& token, const std::string& event) const;
    // "<subject> status hooks need reinstalling".
    IntegrationStatus outdated() const;

    // The checks every install makes first: endpoint and token, a Unix socket, the agent
    // found, a script path without line breaks. A status to return, or nothing to go on.
    std::expected<std::optional<IntegrationStatus>, std::string> checkInstall(const HookEndpoint& endpoint,
                                                                              const std::string& token) const;
    // The script and every curl file, always rewritten.
    std::expected<void, std::string> writeScriptAndCurlFiles(const HookEndpoint& endpoint, const std::string& token) const;
    std::expected<void, std::string> writeVersion() const;
    // Keeps `current` (an absent file as `absentCopy`) as the original copy unless one exists.
    std::expected<void, std::string> keepOriginal(const std::optional<std::string>& current, std::string_view absentCopy) const;
    // Replaces the configuration with `bytes` when it still holds `expected` (re-read twice),
    // keeping the last copy of an existing file; refuses a file without write bits.
    std::expected<void, std::string> writeConfiguration(std::string_view bytes, const std::optional<std::string>& expected) const;
    // The status steps after the agent's own: script, version and every curl file current.
    IntegrationStatus supportFilesStatus() const;
    // Removes the curl files, which hold the token; failures ignored.
    void removeCurlFiles() const;

private:
    Names names_;
    StatusHookEnvironment environment_;
    OwnedFileAccess files_;
};

}  // namespace vazadar
