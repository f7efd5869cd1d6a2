#pragma once
#include <memory>

#include "VazadarDevice/Keypad/KeypadDevice.hpp"

namespace vazadar {

// Builds the application's keypad device: hidraw transport through libudev, the system
// clock, the default timing and writer configuration, USB reset and the recovery queue.
struct KeypadDeviceFactory {
    // `frameRate` reads the "targetFPS" setting (null: 30). The device is not started.
    static std::shared_ptr<KeypadDevice> make(KeypadDevice::FrameRateSetting frameRate = nullptr,
                                              KeypadDevice::Timing timing = {});
    // The same device against a `vazadar-keypad-sim` listening on `socketPath`.
    static std::shared_ptr<KeypadDevice> makeSimulated(const std::string& socketPath,
                                                       KeypadDevice::FrameRateSetting frameRate = nullptr);
};

}  // namespace vazadar
