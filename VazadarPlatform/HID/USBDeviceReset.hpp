#pragma once
// USB devices in sysfs through libudev, and USBDEVFS_RESET on their /dev/bus/usb node.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace vazadar {

struct USBResetFailure {
    enum class Kind { udevUnavailable, noDevice, notMatching, noNode, systemError };
    Kind kind = Kind::noDevice;
    int error = 0;  // errno for systemError
    bool operator==(const USBResetFailure&) const = default;
};

namespace USBDeviceReset {

// The sysfs path of the USB device vendorID:productID at or above `syspath`.
std::optional<std::string> findDeviceAbove(const std::string& syspath, uint16_t vendorID, uint16_t productID);
// Resets the USB device at `syspath` when it is vendorID:productID; it leaves the bus and
// attaches again.
std::expected<void, USBResetFailure> reset(const std::string& syspath, uint16_t vendorID, uint16_t productID);

}  // namespace USBDeviceReset

}  // namespace vazadar
