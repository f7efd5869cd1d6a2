#pragma once
// The controller's integration actions over the adapter registry: install and remove with the
// current hook endpoint and token, then refresh the agents expected to deliver hooks; and the
// Claude Code status and command-line version. Main queue only; completions run there.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"

namespace vazadar {

class MainQueue;
class SerialQueue;

class IntegrationActions {
public:
    struct Dependencies {
        std::shared_ptr<AdapterRegistry> registry;
        // The tracker's current hook endpoint, when its server listens.
        std::function<std::optional<HookEndpoint>()> trackerEndpoint;
        std::filesystem::path hookSocketPath;
        // The stored hook token; empty when unset.
        std::function<std::string()> hookToken;
        std::function<void()> updateExpectedHookAgents;
        // Where the Claude Code command line was found; none: its version is not read.
        std::function<std::optional<std::filesystem::path>()> cliPath = {};
        // Receives the command line's version after a refresh (none: the read failed).
        std::function<void(std::optional<std::string>)> cliVersionRead = {};
        // Called once per install call that leaves the agent's status an error.
        std::function<void(const AgentKind&)> installFailed = {};
    };

    IntegrationActions(MainQueue& main, Dependencies dependencies);
    ~IntegrationActions();

    void installIntegration(const AgentKind& kind, std::function<void()> completion = {});
    void uninstallIntegration(const AgentKind& kind, std::function<void()> completion = {});
    // Re-reads Claude Code's status into the registry (when it has an integration) and the
    // command line's version (when one was found).
    void refreshClaudeCodeStatus(std::function<void()> completion = {});
    const std::optional<std::string>& claudeCodeVersion() const { return claudeCodeVersion_; }

    // The tracker's endpoint, else the Unix socket at the hook socket path.
    HookEndpoint endpoint() const;
    // Agents whose shown status is installed, needsReview or outdated.
    static std::unordered_set<AgentKind> expectedHookAgents(const AdapterRegistering::StatusMap& status);

private:
    MainQueue& main_;
    Dependencies deps_;
    std::unique_ptr<SerialQueue> worker_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<std::string> claudeCodeVersion_;
};

}  // namespace vazadar
