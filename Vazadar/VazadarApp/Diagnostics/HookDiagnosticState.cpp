#include "Vazadar/VazadarApp/Diagnostics/HookDiagnosticState.hpp"

namespace vazadar {

std::string_view toString(HookDiagnosticState state) {
    switch (state) {
    case HookDiagnosticState::pass: return "pass";
    case HookDiagnosticState::warning: return "warning";
    case HookDiagnosticState::fail: return "fail";
    case HookDiagnosticState::unknown: return "unknown";
    }
    return "unknown";
}

}  // namespace vazadar
