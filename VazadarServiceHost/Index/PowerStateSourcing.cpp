#include "VazadarServiceHost/Index/PowerStateSourcing.hpp"

#include "VazadarPlatform/System/PowerReadings.hpp"

namespace vazadar {

bool SystemPowerState::isLowPowerModeEnabled() { return PowerReadings::read().lowPowerProfile; }

PowerStateSourcing::ThermalState SystemPowerState::thermalState() {
    switch (PowerReadings::read().thermal) {
        case PowerReadings::Thermal::critical: return ThermalState::critical;
        case PowerReadings::Thermal::serious: return ThermalState::serious;
        case PowerReadings::Thermal::nominal: break;
    }
    return ThermalState::nominal;
}

bool SystemPowerState::isBatteryPowered() { return PowerReadings::read().onBattery; }

}  // namespace vazadar
