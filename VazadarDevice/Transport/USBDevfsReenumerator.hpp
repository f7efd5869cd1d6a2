#pragma once
#include <optional>
#include <string>

#include "VazadarDevice/Transport/KeypadUSBReenumerating.hpp"

namespace vazadar {

// USBDEVFS_RESET on the keypad's /dev/bus/usb/BBB/DDD node, found through libudev.
class USBDevfsReenumerator final : public KeypadUSBReenumerating {
public:
    std::expected<void, TransportError> reenumerate(const DeviceIdentity& identity,
                                                    const std::optional<std::string>& usbDevice) override;
    // The sysfs path of the keypad's USB device (046d:c354) at or above `syspath`.
    static std::optional<std::string> keypadUSBDeviceAbove(const std::string& syspath);
};

}  // namespace vazadar
