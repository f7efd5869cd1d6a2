#pragma once
// The Agents page model: every built-in agent and outside adapter, the listener line and the
// adapter API page. Rebuilt from the controller on every drawing; never changes once built
// and reads no file (the page's refresher gathers those facts).
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AdapterAPIModel.hpp"
#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsPageFacts.hpp"
#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AppController;

struct AgentsModel {
    std::vector<AgentPaneModel> agents;
    std::string endpointLine;
    bool showBackgroundSessions = false;
    std::vector<AgentPaneModel> external;
    AdapterAPIModel api;
    bool diagnosticsRunning = false;
    std::optional<HookDiagnosticsReport> diagnostics;
    // A Kimi Code server of this user answers (the refresher's cached probe).
    bool kimiServerRunning = false;

    // The selection value of the adapter API page; no agent uses it.
    static const AgentKind& adapterAPISelection();
    // The maker's page about adapters (a build setting).
    static const std::string& adaptersWebPage();

    static AgentsModel make(const AppController& controller, const AgentsPageFacts& facts, Date now = Date::now());
    // "127.0.0.1:<port>", "private socket" or "not listening".
    static std::string listenerAddress(const std::optional<HookEndpoint>& endpoint);
    // Outside panes awaiting the user's decision while registered, in order.
    std::vector<AgentPaneModel> pendingAccessAdapters() const;
    // A pane by kind among the built-ins and outside adapters.
    const AgentPaneModel* pane(const AgentKind& kind) const;
    // The pane a selection shows: its agent, else the first built-in agent (the selection
    // itself is kept); none on the adapter API page or without agents.
    const AgentPaneModel* shownAgent(const AgentKind& selected) const;
    // Built-in agents switched on; outside adapters allowed.
    int64_t enabledCount() const;
    int64_t allowedExternalCount() const;

    bool operator==(const AgentsModel&) const = default;
};

}  // namespace vazadar
