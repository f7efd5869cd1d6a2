#pragma once
// Connects Claude Code to the hook server through a generated plugin in a local marketplace,
// registered with the claude command line, or in settings.json when that fails.
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeCLI.hpp"
#include "VazadarIntegration/Claude/ClaudeCodeEnvironment.hpp"
#include "VazadarIntegration/Claude/ClaudeSelfTest.hpp"
#include "VazadarIntegration/Claude/SettingsFileEditor.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

class SerialQueue;

// The Claude Code sessions that started before the hooks were installed.
class ClaudeHookSessionDating {
public:
    virtual ~ClaudeHookSessionDating() = default;
    virtual std::optional<std::set<int32_t>> sessionsPredatingHooksPids() const = 0;
};

class ClaudeCodeIntegration final : public ClaudeCodeIntegrating, public ClaudeHookSessionDating {
public:
    static constexpr std::string_view versionFloor = "1.2.1";

    explicit ClaudeCodeIntegration(ClaudeCodeEnvironment environment);
    ~ClaudeCodeIntegration() override;

    std::optional<std::filesystem::path> locate() const override { return locateCLI(); }
    std::optional<std::filesystem::path> locateCLI() const override;
    IntegrationStatus status() override;
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                  const std::string& token) override;
    std::expected<void, IntegrationFailure> uninstall() override;
    std::optional<std::set<int32_t>> sessionsPredatingHooksPids() const override;

    // The step lines of the last install or removal.
    std::vector<std::string> lastLog();

private:
    IntegrationStatus currentStatus();
    std::expected<IntegrationStatus, IntegrationFailure> performInstall(const HookEndpoint& endpoint, const std::string& token);
    std::expected<void, IntegrationFailure> performUninstall();

    ProcessOutput runClaude(const std::filesystem::path& cli, const std::vector<std::string>& arguments);
    PluginState pluginState(const std::filesystem::path& cli);
    SettingsFileEditor settings() const;
    bool isOwnMarketplacePath(const std::filesystem::path& path) const;
    std::vector<IntegrationVariant::Sibling> siblingsUsingOwnMarketplace() const;
    std::vector<std::string> repairSiblingMarketplaces(const std::optional<std::filesystem::path>& cli);
    std::vector<int32_t> sessionsPredatingHooks();

    ClaudeCodeEnvironment env_;
    std::unique_ptr<SerialQueue> queue_;
    std::vector<std::string> lastLog_;
    mutable std::mutex pidsMutex_;
    std::optional<std::set<int32_t>> pids_;
};

}  // namespace vazadar
