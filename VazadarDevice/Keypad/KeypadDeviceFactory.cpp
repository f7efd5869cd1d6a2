#include "VazadarDevice/Keypad/KeypadDeviceFactory.hpp"

#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarDevice/Transport/UnixSocketHIDSource.hpp"
#include "VazadarDevice/Transport/SystemRecoveryScheduler.hpp"
#include "VazadarDevice/Transport/USBDevfsReenumerator.hpp"
#include "VazadarDevice/Transport/UdevHIDSource.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"

namespace vazadar {

std::shared_ptr<KeypadDevice> KeypadDeviceFactory::make(KeypadDevice::FrameRateSetting frameRate,
                                                       KeypadDevice::Timing timing) {
    KeypadDevice::Parts parts;
    parts.timing = timing;
    parts.transport = std::make_shared<HIDRawTransport>(std::make_shared<UdevHIDSource>());
    parts.clock = std::make_shared<SystemClock>();
    parts.defaults = std::move(frameRate);
    parts.usbRecovery = std::make_shared<USBDevfsReenumerator>();
    parts.recoveryScheduler = std::make_shared<SystemRecoveryScheduler>();
    return KeypadDevice::create(std::move(parts));
}

std::shared_ptr<KeypadDevice> KeypadDeviceFactory::makeSimulated(const std::string& socketPath,
                                                                 KeypadDevice::FrameRateSetting frameRate) {
    KeypadDevice::Parts parts;
    parts.transport = std::make_shared<HIDRawTransport>(std::make_shared<UnixSocketHIDSource>(socketPath));
    parts.clock = std::make_shared<SystemClock>();
    parts.defaults = std::move(frameRate);
    parts.usbRecovery = std::make_shared<USBDevfsReenumerator>();
    parts.recoveryScheduler = std::make_shared<SystemRecoveryScheduler>();
    return KeypadDevice::create(std::move(parts));
}

}  // namespace vazadar
