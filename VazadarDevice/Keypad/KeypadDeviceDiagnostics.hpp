#pragma once
#include <functional>
#include <optional>
#include <string>

#include "VazadarDevice/Keypad/KeypadBrightnessReading.hpp"
#include "VazadarContracts/Device/KeypadDeviceControlling.hpp"
#include "VazadarDevice/Keypad/KeypadDiagnosticsSnapshot.hpp"

namespace vazadar {

// What the diagnostics surfaces need besides the control protocol.
class KeypadDeviceDiagnostics : public KeypadDeviceControlling {
public:
    virtual KeypadDiagnosticsSnapshot diagnostics() = 0;
    virtual void setLogHandler(std::function<void(const std::string&)> handler) = 0;
    virtual std::optional<KeypadBrightnessReading> readBrightness() = 0;
    virtual void emergencyRelease() = 0;
};

}  // namespace vazadar
