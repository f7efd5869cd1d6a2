#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"

namespace vazadar {

namespace {

using K = IntegrationStatus::Kind;

const char* const middleDot = "\u00B7";
const char* const noBreakSpace = "\u00A0";

std::string withNoBreakSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ')
            out += noBreakSpace;
        else
            out += c;
    }
    return out;
}

}  // namespace

bool AgentPaneModel::isOptionalHookAgent(const AgentKind& kind) {
    return kind == AgentKind::codex || kind == AgentKind::antigravity || kind == AgentKind::kimiCode;
}

int64_t AgentPaneModel::hookCount(const AgentKind& kind) {
    if (kind == AgentKind::antigravity) return 4;
    if (kind == AgentKind::kimiCode) return 12;
    if (kind == AgentKind::claudeCode) return static_cast<int64_t>(HookEventName::claudeCodeEvents().size());
    return static_cast<int64_t>(HookEventName::codexEvents().size());
}

std::vector<SessionSnapshot> AgentPaneModel::liveSessions() const {
    std::vector<SessionSnapshot> out;
    for (const auto& s : sessions)
        if (s.activity != SessionActivity::empty && s.activity != SessionActivity::offline) out.push_back(s);
    return out;
}

std::vector<SessionSnapshot> AgentPaneModel::waitingSessions() const {
    std::vector<SessionSnapshot> out;
    for (const auto& s : sessions)
        if (isWaiting(s.activity)) out.push_back(s);
    return out;
}

std::string AgentPaneModel::statusSummary() const {
    const auto live = liveSessions().size();
    const std::string liveText = live == 1 ? "1 session" : std::to_string(live) + " sessions";
    const std::string liveLine = std::string("Live ") + middleDot + " " + liveText;
    const bool waiting = !waitingSessions().empty();
    if (externalAccess) {
        switch (*externalAccess) {
            case ExternalAdapterAccess::awaitingUser: return "Wants access";
            case ExternalAdapterAccess::allowed:
                if (!externalRegistered) return "Disconnected";
                if (waiting) return "Waiting for you";
                if (live > 0) return liveLine;
                return "Connected";
            case ExternalAdapterAccess::denied: return "Off";
        }
    }
    if (!enabled) return "Off";
    if (waiting) return "Waiting for you";
    if (!descriptor.capabilities.contains(AgentCapabilities::hookIntegration))
        return live > 0 ? liveLine : "Zero-install";
    const bool optional = isOptionalHookAgent(id());
    if (!status) {
        if (optional) return live > 0 ? liveLine : "Zero-install";
        return "Checking";
    }
    switch (status->kind()) {
        case K::needsReview: return "Needs review";
        case K::error: return "Needs attention";
        case K::outdated: return "Needs update";
        case K::installed:
        case K::needsRestartOfSessions: return live > 0 ? liveLine : "Installed";
        case K::notInstalled: return live > 0 ? liveLine : "Zero-install";
        case K::cliNotFound:
            if (live > 0) return liveLine;
            return optional ? "Zero-install" : "Not found";
    }
    return "Checking";
}

SessionActivity AgentPaneModel::orbActivity() const {
    if (externalAccess == ExternalAdapterAccess::awaitingUser) return SessionActivity::waitingPermission;
    if (!enabled) return SessionActivity::offline;
    if (externalAccess && !externalRegistered) return SessionActivity::offline;
    const bool live = !liveSessions().empty();
    const SessionActivity base = live ? SessionActivity::thinking : SessionActivity::idle;
    if (!descriptor.capabilities.contains(AgentCapabilities::hookIntegration)) return base;
    if (!status) return base;
    const bool optional = isOptionalHookAgent(id());
    switch (status->kind()) {
        case K::error: return SessionActivity::error;
        case K::outdated: return SessionActivity::waitingPermission;
        case K::needsReview: return optional ? base : SessionActivity::waitingPermission;
        case K::cliNotFound:
            if (optional || live) return base;
            return SessionActivity::offline;
        case K::installed:
        case K::notInstalled:
        case K::needsRestartOfSessions: return base;
    }
    return base;
}

bool AgentPaneModel::installNeedsAttention() const {
    if (isOptionalHookAgent(id())) return false;
    if (!status) return true;
    switch (status->kind()) {
        case K::installed:
        case K::needsReview:
        case K::needsRestartOfSessions: return false;
        case K::error:
        case K::outdated:
        case K::notInstalled:
        case K::cliNotFound: return true;
    }
    return true;
}

std::string AgentPaneModel::installHint() const {
    if (!status) return "";
    const auto n = std::to_string(hookCount(id()));
    const bool claude = id() == AgentKind::claudeCode;
    switch (status->kind()) {
        case K::installed:
            return withNoBreakSpaces(n + " hooks " + middleDot + " " + (claude ? "plugin" : "hook set") + " " +
                                     std::string(status->version().value_or("")));
        case K::needsReview:
        case K::error:
        case K::outdated: return std::string(status->payload().value_or(""));
        case K::needsRestartOfSessions: return "open sessions load it after a restart";
        case K::cliNotFound:
            if (claude) return "install Claude Code, then come back";
            return "install the " + descriptor.displayName + " app, then come back";
        case K::notInstalled:
            if (id() == AgentKind::antigravity) return "Add model metadata\nand lifecycle signals";
            if (!claude) return "Add a compacting state\nand slightly earlier updates";
            return "adds " + n + " hooks for live text\nRemove" + noBreakSpace + "undoes" + noBreakSpace + "it";
    }
    return "";
}

std::pair<std::vector<SessionSnapshot>, std::vector<SessionSnapshot>> AgentPaneModel::unhookedLocalSessions() const {
    std::pair<std::vector<SessionSnapshot>, std::vector<SessionSnapshot>> out;
    for (const auto& s : sessions) {
        if (s.host != localHost || s.receivesHooks) continue;
        if (!sessionsPredatingHooks || !s.pid || sessionsPredatingHooks->contains(*s.pid))
            out.first.push_back(s);
        else
            out.second.push_back(s);
    }
    return out;
}

}  // namespace vazadar
