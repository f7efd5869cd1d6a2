#include "Vazadar/VazadarApp/Agents/AgentIntegrationCard.hpp"

namespace vazadar {

namespace {

using K = IntegrationStatus::Kind;

}  // namespace

AgentIntegrationCard AgentIntegrationCard::make(const AgentPaneModel& pane) {
    AgentIntegrationCard card;
    const auto kind = pane.status ? std::optional(pane.status->kind()) : std::nullopt;
    const bool optional = AgentPaneModel::isOptionalHookAgent(pane.id());
    const bool installedLike = kind == K::installed || kind == K::needsReview || kind == K::needsRestartOfSessions;
    const std::string p = pane.id() == AgentKind::claudeCode ? "Plugin" : "Hooks";
    const auto& name = pane.descriptor.displayName;
    if (optional && kind == K::needsReview) {
        card.title = "Optional hooks need review";
    } else if (optional && (!kind || kind == K::notInstalled || kind == K::cliNotFound)) {
        card.title = "Optional hooks";
    } else if (!kind) {
        card.title = "Checking\u2026";
    } else {
        switch (*kind) {
            case K::installed: card.title = p + " installed"; break;
            case K::needsReview: card.title = "Needs review in " + name; break;
            case K::error: card.title = p + " need attention"; break;
            case K::outdated: card.title = p + " out of date"; break;
            case K::notInstalled: card.title = p + " not installed"; break;
            case K::needsRestartOfSessions: card.title = p + " installed, restart sessions"; break;
            case K::cliNotFound: card.title = name + " not found"; break;
        }
    }
    if (kind == K::installed || kind == K::needsRestartOfSessions)
        card.symbol = "checkmark";
    else if (kind == K::needsReview)
        card.symbol = "hand.raised";
    else if (kind == K::error)
        card.symbol = "exclamationmark";
    else if (kind == K::outdated)
        card.symbol = "arrow.triangle.2.circlepath";
    else
        card.symbol = "puzzlepiece.extension";
    card.symbolWaiting = !optional && !(kind == K::installed || kind == K::needsRestartOfSessions);
    card.installTitle = pane.busy ? "Working\u2026" : installedLike ? "Reinstall" : "Install";
    card.installEnabled = !pane.busy && pane.toolFound;
    card.removeShown = installedLike;
    card.removeEnabled = !pane.busy;
    card.filesHeading = optional ? "WRITES ONLY IF YOU INSTALL" : "WRITES";
    return card;
}

AgentStatusPill AgentStatusPill::make(const AgentPaneModel& pane) {
    using C = Colour;
    if (!pane.enabled) return {C::faint, false};
    if (!pane.waitingSessions().empty()) return {C::waitingTag, true};
    const bool live = !pane.liveSessions().empty();
    if (!pane.descriptor.capabilities.contains(AgentCapabilities::hookIntegration))
        return live ? AgentStatusPill{C::thinkingTag, true} : AgentStatusPill{C::dim, false};
    if (!pane.status) {
        if (AgentPaneModel::isOptionalHookAgent(pane.id()) && live) return {C::thinkingTag, true};
        return {C::faint, false};
    }
    switch (pane.status->kind()) {
        case K::installed:
        case K::needsRestartOfSessions: return {C::thinkingTag, true};
        case K::needsReview:
            return pane.id() == AgentKind::codex ? AgentStatusPill{C::thinkingTag, false} : AgentStatusPill{C::waitingTag, true};
        case K::error: return {C::oxblood, true};
        case K::outdated: return {C::waitingTag, true};
        case K::notInstalled:
        case K::cliNotFound: return live ? AgentStatusPill{C::thinkingTag, true} : AgentStatusPill{C::dim, false};
    }
    return {C::faint, false};
}

}  // namespace vazadar
