#pragma once
// The Agents page's own state beside the controller: what it knows only from files and /proc,
// gathered off the main thread by the page's refresher and cached (so building the page model
// reads no file), and the connection check's state.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"

namespace vazadar {

struct AgentsPageFacts {
    using Tools = std::unordered_map<AgentKind, std::filesystem::path>;
    using Versions = std::unordered_map<AgentKind, std::string>;

    // Where each agent's tool or desktop app was found, and its version.
    Tools tools;
    Versions versions;
    // Running desktop apps per agent.
    std::unordered_map<AgentKind, int64_t> runningApps;
    // The last entry of the hook delivery log.
    std::optional<HookDeliveryLog::Entry> lastHookError;
    // Claude Code sessions already running when its hooks were installed; none: cannot tell.
    std::optional<std::set<int32_t>> sessionsPredatingHooks;
    // A Kimi Code server of this user answers.
    bool kimiServerRunning = false;
    bool diagnosticsRunning = false;
    std::optional<HookDiagnosticsReport> diagnostics;

    bool operator==(const AgentsPageFacts&) const = default;
};

}  // namespace vazadar
