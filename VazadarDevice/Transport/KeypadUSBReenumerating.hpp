#pragma once
#include <expected>
#include <optional>
#include <string>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar {

// Makes the keypad leave the USB bus and attach again.
class KeypadUSBReenumerating {
public:
    virtual ~KeypadUSBReenumerating() = default;
    // `usbDevice`: the sysfs path of the keypad's USB device (from the transport).
    virtual std::expected<void, TransportError> reenumerate(const DeviceIdentity& identity,
                                                            const std::optional<std::string>& usbDevice) = 0;
};

}  // namespace vazadar
