#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Session/AgentDescriptor.hpp"

namespace vazadar {

namespace {

using State = HookDiagnosticState;

State transportState(const HookDiagnostics::Sources& sources) {
    if (sources.hookState.kind != HookServerState::Case::listening) return State::fail;
    if (!sources.endpoint || !sources.endpoint->asUnixSocket()) return State::fail;
    if (sources.ping.isUnreachable()) return State::fail;
    const int code = *sources.ping.code;
    if ((code >= 200 && code <= 299) || code == 401 || code == 403 || code == 404) return State::pass;
    return State::fail;
}

State credentialState(const HookDiagnostics::Sources& sources) {
    if (!HookDiagnosticsPing::isValidToken(sources.token)) return State::fail;
    if (sources.ping.isUnreachable()) return State::fail;
    const int code = *sources.ping.code;
    return code >= 200 && code <= 299 ? State::pass : State::fail;
}

State integrationState(const AgentKind& kind, const HookDiagnostics::Sources& sources) {
    const bool claude = kind == AgentKind::claudeCode;
    const auto found = sources.integrations.find(kind.rawValue);
    if (found == sources.integrations.end()) return claude ? State::fail : State::unknown;
    using Kind = IntegrationStatus::Kind;
    switch (found->second.kind()) {
    case Kind::installed: return State::pass;
    case Kind::needsReview:
    case Kind::outdated:
    case Kind::needsRestartOfSessions: return State::warning;
    case Kind::error: return claude ? State::fail : State::warning;
    case Kind::notInstalled:
    case Kind::cliNotFound: return claude ? State::fail : State::unknown;
    }
    return State::unknown;
}

}  // namespace

std::string HookDiagnosticsReport::shortTime(Date date, const TimeZone& zone) {
    const CivilTime civil = CivilTime::of(date, zone);
    return fmt::format("{:02}:{:02}", civil.hour, civil.minute);
}

HookDiagnosticsReport HookDiagnosticsReport::make(const HookDiagnostics::Sources& sources, const TimeZone& zone) {
    HookDiagnosticsReport report;
    auto& rows = report.rows;
    rows.push_back({"transport", "Local connection", transportState(sources), std::nullopt});
    rows.push_back({"credential", "Hook access", credentialState(sources), std::nullopt});
    const auto& agents = AgentDescriptor::builtIns();
    for (const auto& agent : agents) {
        rows.push_back({"integration." + agent.id.rawValue, agent.displayName + " Agent hooks",
                        integrationState(agent.id, sources), std::nullopt});
    }
    for (const auto& agent : agents) {
        HookDiagnosticRow row{"delivery." + agent.id.rawValue, agent.displayName + " Hook events", State::unknown,
                              "No hook events yet. They arrive once an agent session runs."};
        if (const auto at = sources.lastHookAt.find(agent.id.rawValue); at != sources.lastHookAt.end()) {
            row.state = State::pass;
            row.detail = shortTime(at->second, zone);
        }
        rows.push_back(std::move(row));
    }
    HookDiagnosticRow last{"lastDeliveryError", "Last failed event", State::pass, std::nullopt};
    if (sources.lastDeliveryError) {
        last.state = State::warning;
        last.detail = shortTime(sources.lastDeliveryError->at, zone);
    }
    rows.push_back(std::move(last));
    return report;
}

}  // namespace vazadar
