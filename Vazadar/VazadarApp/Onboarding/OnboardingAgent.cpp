#include "Vazadar/VazadarApp/Onboarding/OnboardingAgent.hpp"

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Integrations/AdapterRegistry.hpp"
#include "Vazadar/VazadarApp/Integrations/BuiltinAdapter.hpp"
#include "Vazadar/VazadarApp/Text/PopoverText.hpp"

namespace vazadar {

namespace {

constexpr std::string_view kSeparator = "  \xC2\xB7  ";

}  // namespace

OnboardingAgent OnboardingAgent::make(const BuiltinAdapter& adapter, const AppController& controller) {
    OnboardingAgent agent;
    agent.descriptor = adapter.descriptor();
    const AgentKind& kind = agent.descriptor.id;
    const bool claude = kind == AgentKind::claudeCode;

    std::optional<std::string> location;
    if (claude) {
        location = controller.cliURL();
    } else if (adapter.integration()) {
        if (auto path = adapter.integration()->locate()) location = path->string();
    }
    agent.found = location.has_value();
    const auto shortPath = location ? std::optional<std::string>(PopoverText::abbreviatingWithTilde(*location)) : std::nullopt;
    agent.detail = detailFor(agent.descriptor, shortPath, claude ? controller.cliVersion() : std::nullopt);

    const auto& registry = *controller.adapterRegistry();
    const auto statuses = registry.status();
    if (const auto found = statuses.find(kind); found != statuses.end()) agent.status = found->second;
    agent.busy = registry.busy().contains(kind);
    for (const auto& session : adapter.sessions(controller.sessions())) {
        if (session.isLocal()) ++agent.sessions;
    }
    agent.enabled = adapter.isEnabled();
    if (claude) agent.notice = controller.claudeOnboardingNotice();
    return agent;
}

std::string OnboardingAgent::detailFor(const AgentDescriptor& descriptor, const std::optional<std::string>& path,
                                       const std::optional<std::string>& version) {
    if (descriptor.id == AgentKind::claudeCode) {
        if (!path) return "not found" + std::string(kSeparator) + "install it, then reopen this window";
        if (version) return *version + std::string(kSeparator) + *path;
        return *path;
    }
    if (!path) return descriptor.displayName + " app not found" + std::string(kSeparator) + "sessions still show once it runs";
    return *path;
}

bool OnboardingAgent::isZeroInstall(const AgentKind& kind) {
    return kind == AgentKind::codex || kind == AgentKind::antigravity || kind == AgentKind::kimiCode;
}

bool OnboardingAgent::isInstalledLike(const std::optional<IntegrationStatus>& status) {
    if (!status) return false;
    using Kind = IntegrationStatus::Kind;
    const Kind kind = status->kind();
    return kind == Kind::installed || kind == Kind::needsReview || kind == Kind::needsRestartOfSessions;
}

bool OnboardingAgent::needsInstall() const { return enabled && !isZeroInstall(kind()) && !isInstalledLike(status); }

std::string OnboardingAgent::statusLabel() const {
    if (isZeroInstall(kind())) return "Ready";
    return isInstalledLike(status) ? "Installed" : "Install";
}

bool OnboardingAgent::showsRemove() const {
    return kind() == AgentKind::claudeCode && isInstalledLike(status) &&
           (notice == ClaudeOnboardingNotice::automaticInstall || notice == ClaudeOnboardingNotice::automaticInstallRestart);
}

std::string OnboardingAgent::detailLine() const {
    if (notice) {
        switch (*notice) {
        case ClaudeOnboardingNotice::automaticInstall:
            return "Vazadar added its hooks to Claude Code for you. New sessions show up on the pad.";
        case ClaudeOnboardingNotice::automaticInstallRestart:
            return "Vazadar added its hooks to Claude Code for you. Restart open Claude Code sessions so they show up "
                   "on the pad.";
        case ClaudeOnboardingNotice::automaticInstallError:
            return "Vazadar couldn't add its hooks to Claude Code. Click Install to add them.";
        case ClaudeOnboardingNotice::removeDone: return "Hooks removed from Claude Code. Click Install to add them again.";
        case ClaudeOnboardingNotice::removeError: return "Vazadar couldn't remove its hooks from Claude Code. Try again.";
        }
    }
    if (isZeroInstall(kind())) return "Nothing to install";
    if (!status) return detail;
    using Kind = IntegrationStatus::Kind;
    switch (status->kind()) {
    case Kind::installed:
    case Kind::needsRestartOfSessions: return "live text after a session restart";
    case Kind::needsReview: return "review the integration in Settings";
    case Kind::error:
    case Kind::outdated: return std::string(status->payload().value_or(""));
    case Kind::notInstalled:
    case Kind::cliNotFound: return detail;
    }
    return detail;
}

}  // namespace vazadar
