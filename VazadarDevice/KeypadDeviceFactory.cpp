#include "KeypadDeviceFactory.hpp"

#include "HidrawTransport.hpp"
#include "SimHidSource.hpp"
#include "UdevHidSource.hpp"

namespace vazadar {

std::shared_ptr<KeypadDevice> KeypadDeviceFactory::make(KeypadDevice::FrameRateSetting frameRate) {
    KeypadDevice::Parts parts;
    parts.transport = std::make_shared<HidrawTransport>(std::make_shared<UdevHidSource>());
    parts.clock = std::make_shared<SystemClock>();
    parts.defaults = std::move(frameRate);
    parts.usbRecovery = std::make_shared<UsbDevfsReenumerator>();
    parts.recoveryScheduler = std::make_shared<SystemRecoveryScheduler>();
    return KeypadDevice::create(std::move(parts));
}

std::shared_ptr<KeypadDevice> KeypadDeviceFactory::makeSimulated(const std::string& socketPath,
                                                                 KeypadDevice::FrameRateSetting frameRate) {
    KeypadDevice::Parts parts;
    parts.transport = std::make_shared<HidrawTransport>(std::make_shared<UnixSocketHidSource>(socketPath));
    parts.clock = std::make_shared<SystemClock>();
    parts.defaults = std::move(frameRate);
    parts.usbRecovery = std::make_shared<UsbDevfsReenumerator>();
    parts.recoveryScheduler = std::make_shared<SystemRecoveryScheduler>();
    return KeypadDevice::create(std::move(parts));
}

}  // namespace vazadar
