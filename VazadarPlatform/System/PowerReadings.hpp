#pragma once
// The machine's power and heat as sysfs reports them: a discharging battery without online
// mains power, the "low-power" platform profile, and thermal zones at their trip points.
#include <filesystem>

namespace vazadar {

struct PowerReadings {
    enum class Thermal { nominal, serious, critical };

    bool onBattery = false;
    bool lowPowerProfile = false;
    Thermal thermal = Thermal::nominal;

    bool operator==(const PowerReadings&) const = default;

    // Read afresh from `sys` (normally "/sys"); what cannot be read counts as mains power,
    // no low-power profile and nominal heat.
    static PowerReadings read(const std::filesystem::path& sys = "/sys");
};

}  // namespace vazadar
