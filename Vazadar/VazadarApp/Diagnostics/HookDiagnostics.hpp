#pragma once
// The facts a hook diagnostics report is computed from.
#include <map>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsPing.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"

namespace vazadar {

struct HookDiagnostics {
    HookDiagnostics() = delete;

    struct Sources {
        HookServerState hookState;
        std::optional<HookEndpoint> endpoint;
        std::string token;
        HookDiagnosticsPing::Result ping;
        std::map<std::string, IntegrationStatus> integrations;  // by agent kind
        std::map<std::string, Date> lastHookAt;                  // by agent kind
        std::optional<HookDeliveryLog::Entry> lastDeliveryError;
    };
};

}  // namespace vazadar
