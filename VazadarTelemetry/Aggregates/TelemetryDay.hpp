#pragma once
// The telemetry day of a moment: its UTC calendar date, "yyyy-MM-dd". Day keys sort
// chronologically as strings.
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

std::string telemetryDay(Date date);

}  // namespace vazadar
