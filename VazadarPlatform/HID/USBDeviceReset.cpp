#include "VazadarPlatform/HID/USBDeviceReset.hpp"

#include <fcntl.h>
#include <libudev.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar::USBDeviceReset {

namespace {
bool isUSBDevice(udev_device* dev, uint16_t vendorID, uint16_t productID) {
    const char* subsystem = udev_device_get_subsystem(dev);
    const char* type = udev_device_get_devtype(dev);
    if (!subsystem || std::strcmp(subsystem, "usb") != 0 || !type || std::strcmp(type, "usb_device") != 0) return false;
    const char* vendor = udev_device_get_sysattr_value(dev, "idVendor");
    const char* product = udev_device_get_sysattr_value(dev, "idProduct");
    return vendor && product && std::strtol(vendor, nullptr, 16) == vendorID && std::strtol(product, nullptr, 16) == productID;
}
}  // namespace

std::optional<std::string> findDeviceAbove(const std::string& syspath, uint16_t vendorID, uint16_t productID) {
    udev* u = udev_new();
    if (!u) return std::nullopt;
    std::optional<std::string> result;
    udev_device* dev = udev_device_new_from_syspath(u, syspath.c_str());
    for (udev_device* cur = dev; cur; cur = udev_device_get_parent(cur)) {
        if (isUSBDevice(cur, vendorID, productID)) {
            result = udev_device_get_syspath(cur);
            break;
        }
    }
    if (dev) udev_device_unref(dev);
    udev_unref(u);
    return result;
}

std::expected<void, USBResetFailure> reset(const std::string& syspath, uint16_t vendorID, uint16_t productID) {
    using Kind = USBResetFailure::Kind;
    udev* u = udev_new();
    if (!u) return std::unexpected(USBResetFailure{Kind::udevUnavailable, 0});
    udev_device* dev = udev_device_new_from_syspath(u, syspath.c_str());
    std::expected<void, USBResetFailure> result;
    if (!dev) {
        result = std::unexpected(USBResetFailure{Kind::noDevice, 0});
    } else if (!isUSBDevice(dev, vendorID, productID)) {
        result = std::unexpected(USBResetFailure{Kind::notMatching, 0});
    } else if (const char* node = udev_device_get_devnode(dev); !node) {
        result = std::unexpected(USBResetFailure{Kind::noNode, 0});
    } else {
        UniqueFD fd(::open(node, O_RDWR | O_CLOEXEC));
        if (!fd) result = std::unexpected(USBResetFailure{Kind::systemError, errno});
        else if (::ioctl(fd.get(), USBDEVFS_RESET, 0) != 0) result = std::unexpected(USBResetFailure{Kind::systemError, errno});
    }
    if (dev) udev_device_unref(dev);
    udev_unref(u);
    return result;
}

}  // namespace vazadar::USBDeviceReset
