#include "Vazadar/VazadarApp/Integrations/IntegrationActions.hpp"

#include "VazadarIntegration/Claude/ClaudeCodeCLI.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

IntegrationActions::IntegrationActions(MainQueue& main, Dependencies dependencies)
    : main_(main), deps_(std::move(dependencies)), worker_(std::make_unique<SerialQueue>("vazadar.integration.actions")) {}

IntegrationActions::~IntegrationActions() {
    *alive_ = false;
    worker_->stop();
}

HookEndpoint IntegrationActions::endpoint() const {
    if (deps_.trackerEndpoint) {
        if (auto current = deps_.trackerEndpoint()) return *current;
    }
    return HookEndpoint::unixSocket(deps_.hookSocketPath.string());
}

std::unordered_set<AgentKind> IntegrationActions::expectedHookAgents(const AdapterRegistering::StatusMap& status) {
    using K = IntegrationStatus::Kind;
    std::unordered_set<AgentKind> out;
    for (const auto& [kind, s] : status) {
        if (s.kind() == K::installed || s.kind() == K::needsReview || s.kind() == K::outdated) out.insert(kind);
    }
    return out;
}

void IntegrationActions::installIntegration(const AgentKind& kind, std::function<void()> completion) {
    const std::string token = deps_.hookToken ? deps_.hookToken() : std::string();
    deps_.registry->install(kind, endpoint(), token, [this, alive = alive_, completion] {
        if (!*alive) return;
        if (deps_.updateExpectedHookAgents) deps_.updateExpectedHookAgents();
        if (completion) completion();
    });
}

void IntegrationActions::uninstallIntegration(const AgentKind& kind, std::function<void()> completion) {
    deps_.registry->uninstall(kind, [this, alive = alive_, completion] {
        if (!*alive) return;
        if (deps_.updateExpectedHookAgents) deps_.updateExpectedHookAgents();
        if (completion) completion();
    });
}

void IntegrationActions::refreshClaudeCodeStatus(std::function<void()> completion) {
    auto* adapter = deps_.registry->builtinAdapter(AgentKind::claudeCode);
    if (!adapter || !adapter->integration()) {
        if (completion) completion();
        return;
    }
    auto integration = adapter->integration();
    auto claude = deps_.registry->claude();
    worker_->async([this, alive = alive_, integration, claude, completion] {
        const IntegrationStatus status = integration->status();
        std::optional<std::string> version;
        if (auto cli = claude ? claude->locateCLI() : std::nullopt) version = ClaudeCodeCLI::version(*cli);
        main_.post([this, alive, status, version, completion] {
            if (!*alive) return;
            claudeCodeVersion_ = version;
            deps_.registry->setReported(AgentKind::claudeCode, status);
            deps_.registry->publishStatus(AgentKind::claudeCode);
            if (completion) completion();
        });
    });
}

}  // namespace vazadar
