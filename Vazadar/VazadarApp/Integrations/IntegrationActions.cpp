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
    deps_.registry->install(kind, endpoint(), token, [this, alive = alive_, kind, completion] {
        if (!*alive) return;
        if (deps_.updateExpectedHookAgents) deps_.updateExpectedHookAgents();
        const auto status = deps_.registry->status();
        const auto shown = status.find(kind);
        if (shown != status.end() && shown->second.kind() == IntegrationStatus::Kind::error && deps_.installFailed)
            deps_.installFailed(kind);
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
    std::shared_ptr<AgentIntegrating> integration = adapter ? adapter->integration() : nullptr;
    const auto cli = deps_.cliPath ? deps_.cliPath() : std::nullopt;
    if (!integration && !cli) {
        if (completion) completion();
        return;
    }
    worker_->async([this, alive = alive_, integration, cli, completion] {
        std::optional<IntegrationStatus> status;
        if (integration) status = integration->status();
        std::optional<std::string> version;
        if (cli) version = ClaudeCodeCLI::version(*cli);
        main_.post([this, alive, status, cli, version, completion] {
            if (!*alive) return;
            if (status) {
                deps_.registry->setReported(AgentKind::claudeCode, *status);
                deps_.registry->publishStatus(AgentKind::claudeCode);
            }
            if (cli) {
                claudeCodeVersion_ = version;
                if (deps_.cliVersionRead) deps_.cliVersionRead(version);
            }
            if (completion) completion();
        });
    });
}

}  // namespace vazadar
