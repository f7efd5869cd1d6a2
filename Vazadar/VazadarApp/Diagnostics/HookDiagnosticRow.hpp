#pragma once
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticState.hpp"

namespace vazadar {

// One check of the hook chain; `id` is stable.
struct HookDiagnosticRow {
    std::string id;
    std::string name;
    HookDiagnosticState state = HookDiagnosticState::unknown;
    std::optional<std::string> detail;

    bool operator==(const HookDiagnosticRow&) const = default;
};

}  // namespace vazadar
