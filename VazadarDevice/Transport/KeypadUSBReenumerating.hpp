#pragma once
#include <expected>
#include <functional>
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

// Runs a closure once, later, on another thread.
class DeviceRecoveryScheduling {
public:
    virtual ~DeviceRecoveryScheduling() = default;
    virtual void schedule(double after, std::function<void()> work) = 0;
};

// USBDEVFS_RESET on the keypad's /dev/bus/usb/BBB/DDD node, found through libudev.
class USBDevfsReenumerator final : public KeypadUSBReenumerating {
public:
    std::expected<void, TransportError> reenumerate(const DeviceIdentity& identity,
                                                    const std::optional<std::string>& usbDevice) override;
    // The sysfs path of the keypad's USB device (046d:c354) at or above `syspath`.
    static std::optional<std::string> keypadUSBDeviceAbove(const std::string& syspath);
};

// Runs scheduled closures on one process-wide recovery queue.
class SystemRecoveryScheduler final : public DeviceRecoveryScheduling {
public:
    void schedule(double after, std::function<void()> work) override;
};

}  // namespace vazadar
