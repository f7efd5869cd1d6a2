#pragma once
// The user-defaults keys of telemetry.
#include <string_view>

#include "VazadarContracts/Settings/AppPrefs.hpp"

namespace vazadar {

struct TelemetryDefaultsKey {
    // true: the user opted out; missing counts as false.
    static constexpr std::string_view disabled = AppPrefs::telemetryDisabledKey;
    // true once the telemetry service confirmed the forget request that followed the opt-out.
    static constexpr std::string_view forgotten = "vazadar.app.telemetryForgotten";
    // An override of the telemetry service's address.
    static constexpr std::string_view endpoint = "vazadar.app.telemetryEndpoint";
    // The random identifier used when the system has no machine id.
    static constexpr std::string_view localID = "vazadar.app.telemetryLocalID";
};

}  // namespace vazadar
