#pragma once
// The application's owner of the built-in agents: their switches, their integrations' installs,
// removals and upgrades (never two at once for one agent) and the status the interface shows.
// Confined to the main queue; integrations run on worker queues and answer back on it.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Vazadar/VazadarApp/Integrations/BuiltinAdapter.hpp"
#include "VazadarContracts/Services/AdapterRegistering.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarSessions/HookServer/AgentHookHealth.hpp"

namespace vazadar {

class MainQueue;
class SerialQueue;

class AdapterRegistry final : public AdapterRegistering, public std::enable_shared_from_this<AdapterRegistry> {
public:
    // What the registry needs of the session tracker.
    struct Tracker {
        std::function<void(std::unordered_set<AgentKind>)> setEnabledAgents;
        std::function<AgentHookHealth(const AgentKind&)> hookHealth;
    };
    struct Integrations {
        std::shared_ptr<ClaudeCodeIntegrating> claude;
        std::shared_ptr<AgentIntegrating> codex, zcode, antigravity, kimiCode;
    };

    static std::shared_ptr<AdapterRegistry> create(MainQueue& main, std::shared_ptr<PreferencesStore> defaults,
                                                   Tracker tracker, Integrations integrations,
                                                   std::function<Date()> now = Date::now);
    ~AdapterRegistry() override;

    // AdapterRegistering
    StatusMap status() const override;
    AgentSet busy() const override;
    AgentSet enabledAgents() const override;
    void setOnChange(std::function<void()> handler) override;
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPalettes(
        const std::unordered_map<AgentKind, double>& hueOverrides, bool anchorAttention,
        const std::vector<AgentDescriptor>& extra) const override;
    void refreshStatuses(ServiceCompletion completion) override;
    void upgradeOutdated(const HookEndpoint& endpoint, const std::string& token, ServiceCompletion completion) override;
    void updateHookHealth() override;
    // Switches the adapters to `wanted`; returns the ids switched on, in adapter order.
    std::vector<AgentKind> applyEnabledAgents(const AgentSet& wanted) override;
    std::optional<AgentDescriptor> adapter(const AgentKind& kind) const override;
    void setAdapterEnabled(const AgentKind& kind, bool enabled) override;
    void install(const AgentKind& kind, const HookEndpoint& endpoint, const std::optional<std::string>& token,
                 ServiceCompletion completion) override;
    void uninstall(const AgentKind& kind, ServiceCompletion completion) override;
    // Shows Codex's installed status as needing review until a later Codex hook arrives.
    void codexHookTrustNotice() override;

    // Rewrites an installed agent's hook after the keypad-approval setting changed.
    void reinstallForKeypadApproval(const AgentKind& kind, const HookEndpoint& endpoint, const std::string& token,
                                    ServiceCompletion completion);
    // A status the controller fetched itself.
    void setReported(const AgentKind& kind, IntegrationStatus status);
    void publishStatus(const AgentKind& kind);
    const std::vector<std::unique_ptr<BuiltinAdapter>>& adapters() const { return adapters_; }
    BuiltinAdapter* builtinAdapter(const AgentKind& kind) const;
    const std::shared_ptr<ClaudeCodeIntegrating>& claude() const { return claude_; }
    std::optional<IntegrationStatus> reported(const AgentKind& kind) const;

    static std::string describe(const IntegrationStatus& status);
    static std::string describe(const HookEndpoint& endpoint);

private:
    AdapterRegistry(MainQueue& main, std::shared_ptr<PreferencesStore> defaults, Tracker tracker, Integrations integrations,
                    std::function<Date()> now);
    void wireToggles();
    void toggled(const AgentKind& kind, bool enabled);
    // Runs `work` on the agent's worker queue, then `done` with its result on the main queue.
    void runForAgent(const AgentKind& kind, std::function<void()> work);
    using ChangeResult = std::expected<IntegrationStatus, IntegrationFailure>;
    // Marks the agent busy and runs `change` on its worker queue; back on the main queue records the status it gave,
    // calls `recorded`, publishes and clears busy. Completes at once when the agent has no integration or is busy.
    void changeIntegration(const AgentKind& kind, std::function<ChangeResult(AgentIntegrating&)> change,
                           std::function<void(AdapterRegistry&, const ChangeResult&)> recorded, ServiceCompletion completion);
    void changed();
    std::string enabledList() const;

    MainQueue& main_;
    std::shared_ptr<PreferencesStore> defaults_;
    Tracker tracker_;
    std::function<Date()> now_;
    std::shared_ptr<ClaudeCodeIntegrating> claude_;
    std::vector<std::unique_ptr<BuiltinAdapter>> adapters_;
    std::unordered_map<AgentKind, std::unique_ptr<SerialQueue>> workers_;
    std::unique_ptr<SerialQueue> upgradeQueue_;
    StatusMap status_;
    AgentSet busy_;
    AgentSet enabled_;
    StatusMap reported_;
    bool codexUnhooked_ = false;
    std::optional<Date> codexReviewSince_;
    AgentSet upgradeTried_;
    std::function<void()> onChange_;
};

}  // namespace vazadar
