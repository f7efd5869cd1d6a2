#pragma once
// One observation of the running application, taken once a minute for usage telemetry.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Settings/TelemetrySettings.hpp"

namespace vazadar {

struct TelemetrySample {
    std::vector<SessionSnapshot> sessions;
    bool keypadConnected = false;
    bool keypadDriven = false;
    std::unordered_set<AgentKind> enabledAgents;
    int64_t allowedExternal = 0;
    TelemetrySettings settings;

    // No sessions, no keypad, every built-in agent enabled, no outside adapters allowed.
    static TelemetrySample empty(TelemetrySettings settings);
};

}  // namespace vazadar
