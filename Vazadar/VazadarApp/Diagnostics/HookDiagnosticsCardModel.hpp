#pragma once
#include <optional>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticsReport.hpp"

namespace vazadar {

// What the agents page's hook card shows: whether a check runs, and the last report.
struct HookDiagnosticsCardModel {
    bool running = false;
    std::optional<HookDiagnosticsReport> result;

    bool operator==(const HookDiagnosticsCardModel&) const = default;
};

}  // namespace vazadar
