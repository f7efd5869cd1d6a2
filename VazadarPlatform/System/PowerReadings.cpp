#include "VazadarPlatform/System/PowerReadings.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> firstLine(const fs::path& path) {
    auto text = readProcFile(path.string(), 4096);
    if (!text) return std::nullopt;
    std::string line = text->substr(0, text->find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

std::optional<long long> number(const fs::path& path) {
    auto line = firstLine(path);
    if (!line || line->empty()) return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(line->data(), line->data() + line->size(), value);
    if (ec != std::errc() || end != line->data() + line->size()) return std::nullopt;
    return value;
}

// The temperature of trip point `type` ("passive", "critical") of one thermal zone.
std::optional<long long> tripPoint(const fs::path& zone, const std::string& type) {
    for (int i = 0; i < 32; ++i) {
        auto kind = firstLine(zone / ("trip_point_" + std::to_string(i) + "_type"));
        if (!kind) break;
        if (*kind == type) return number(zone / ("trip_point_" + std::to_string(i) + "_temp"));
    }
    return std::nullopt;
}

}  // namespace

PowerReadings PowerReadings::read(const fs::path& sys) {
    PowerReadings readings;
    std::error_code ec;
    bool discharging = false;
    bool mainsOnline = false;
    for (fs::directory_iterator it(sys / "class" / "power_supply", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path supply = it->path();
        auto type = firstLine(supply / "type");
        if (type == "Battery") {
            if (firstLine(supply / "status") == "Discharging") discharging = true;
        } else if (type == "Mains" || type == "USB") {
            if (number(supply / "online") == 1) mainsOnline = true;
        }
    }
    readings.onBattery = discharging && !mainsOnline;
    readings.lowPowerProfile = firstLine(sys / "firmware" / "acpi" / "platform_profile") == "low-power";
    ec.clear();
    for (fs::directory_iterator it(sys / "class" / "thermal", ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path zone = it->path();
        if (!zone.filename().string().starts_with("thermal_zone")) continue;
        auto temperature = number(zone / "temp");
        if (!temperature) continue;
        auto critical = tripPoint(zone, "critical");
        auto passive = tripPoint(zone, "passive");
        if (critical && *temperature >= *critical) readings.thermal = Thermal::critical;
        else if (passive && *temperature >= *passive && readings.thermal == Thermal::nominal) readings.thermal = Thermal::serious;
    }
    return readings;
}

}  // namespace vazadar
