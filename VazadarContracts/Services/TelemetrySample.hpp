#pragma once
// The application's state as telemetry samples it.
#include <cstdint>

#include "VazadarContracts/Settings/TelemetrySettings.hpp"

namespace vazadar {

struct TelemetrySample {
    int64_t sessions = 0;
    bool keypadConnected = false;
    bool keypadDriven = false;
    int64_t enabledAgents = 0;
    int64_t allowedExternal = 0;
    TelemetrySettings settings;
};

}  // namespace vazadar
