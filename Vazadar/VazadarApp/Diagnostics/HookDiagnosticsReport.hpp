#pragma once
#include <vector>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticRow.hpp"
#include "Vazadar/VazadarApp/Diagnostics/HookDiagnostics.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"

namespace vazadar {

// The hook chain's checks, in a fixed order: transport, credential, each built-in agent's
// hooks, each built-in agent's events, the last failed delivery.
struct HookDiagnosticsReport {
    std::vector<HookDiagnosticRow> rows;

    // Pure; times are shown in `zone`.
    static HookDiagnosticsReport make(const HookDiagnostics::Sources& sources, const TimeZone& zone = TimeZone::current());
    // A time with the date left out: "14:05".
    static std::string shortTime(Date date, const TimeZone& zone);

    bool operator==(const HookDiagnosticsReport&) const = default;
};

}  // namespace vazadar
