#pragma once
// The power readings the index pacing decides by, read afresh at every question.
#include <memory>

namespace vazadar {

class PowerStateSourcing {
public:
    enum class ThermalState { nominal, fair, serious, critical };

    virtual ~PowerStateSourcing() = default;
    virtual bool isLowPowerModeEnabled() = 0;
    virtual ThermalState thermalState() = 0;
    virtual bool isBatteryPowered() = 0;
};

// The running machine's readings from sysfs.
class SystemPowerState final : public PowerStateSourcing {
public:
    bool isLowPowerModeEnabled() override;
    ThermalState thermalState() override;
    bool isBatteryPowered() override;
};

}  // namespace vazadar
