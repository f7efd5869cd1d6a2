#pragma once
#include <string_view>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

// The verdict of one hook check; cases in declared order.
enum class HookDiagnosticState { pass, warning, fail, unknown };

std::string_view toString(HookDiagnosticState state);

}  // namespace vazadar
