#include "VazadarTelemetry/Aggregates/TelemetryDay.hpp"

#include <fmt/format.h>

#include "VazadarPlatform/Base/CivilTime.hpp"

namespace vazadar {

std::string telemetryDay(Date date) {
    const CivilTime time = CivilTime::of(date, TimeZone::utc());
    return fmt::format("{:04}-{:02}-{:02}", time.year, time.month, time.day);
}

}  // namespace vazadar
