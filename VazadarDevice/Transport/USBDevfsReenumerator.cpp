#include <fcntl.h>
#include <libudev.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "VazadarDevice/Transport/KeypadUSBReenumerating.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {
bool isKeypadUSBDevice(udev_device* dev) {
    const char* subsystem = udev_device_get_subsystem(dev);
    const char* type = udev_device_get_devtype(dev);
    if (!subsystem || std::strcmp(subsystem, "usb") != 0 || !type || std::strcmp(type, "usb_device") != 0) return false;
    const char* vendor = udev_device_get_sysattr_value(dev, "idVendor");
    const char* product = udev_device_get_sysattr_value(dev, "idProduct");
    return vendor && product && strtol(vendor, nullptr, 16) == 0x046D && strtol(product, nullptr, 16) == 0xC354;
}
}  // namespace

std::optional<std::string> USBDevfsReenumerator::keypadUSBDeviceAbove(const std::string& syspath) {
    udev* u = udev_new();
    if (!u) return std::nullopt;
    std::optional<std::string> result;
    udev_device* dev = udev_device_new_from_syspath(u, syspath.c_str());
    for (udev_device* cur = dev; cur; cur = udev_device_get_parent(cur)) {
        if (isKeypadUSBDevice(cur)) {
            result = udev_device_get_syspath(cur);
            break;
        }
    }
    if (dev) udev_device_unref(dev);
    udev_unref(u);
    return result;
}

std::expected<void, TransportError> USBDevfsReenumerator::reenumerate(const DeviceIdentity& identity,
                                                                      const std::optional<std::string>& usbDevice) {
    if (identity.vendorID != 0x046D || identity.productID != 0xC354 || !usbDevice)
        return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    udev* u = udev_new();
    if (!u) return std::unexpected(TransportError{TransportError::generalError, TransportError::describe(TransportError::generalError)});
    udev_device* dev = udev_device_new_from_syspath(u, usbDevice->c_str());
    std::expected<void, TransportError> result;
    if (!dev) {
        result = std::unexpected(TransportError{TransportError::noDevice, TransportError::describe(TransportError::noDevice)});
    } else if (!isKeypadUSBDevice(dev)) {
        result = std::unexpected(TransportError{TransportError::unsupported, TransportError::describe(TransportError::unsupported)});
    } else {
        const char* node = udev_device_get_devnode(dev);
        int fd = node ? ::open(node, O_RDWR | O_CLOEXEC) : -1;
        if (fd < 0) {
            int32_t code = node ? TransportError::codeForErrno(errno) : TransportError::noDevice;
            result = std::unexpected(TransportError{code, TransportError::describe(code)});
        } else {
            if (::ioctl(fd, USBDEVFS_RESET, 0) != 0) {
                int32_t code = TransportError::codeForErrno(errno);
                result = std::unexpected(TransportError{code, TransportError::describe(code)});
            }
            ::close(fd);
        }
    }
    if (dev) udev_device_unref(dev);
    udev_unref(u);
    return result;
}

void SystemRecoveryScheduler::schedule(double after, std::function<void()> work) {
    static SerialQueue queue("com.vazadar.app.keypad.recovery");
    queue.asyncAfter(after, std::move(work));
}

}  // namespace vazadar
