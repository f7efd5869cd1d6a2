#pragma once
#include "VazadarDevice/Transport/HIDDeviceSource.hpp"

struct udev;
struct udev_monitor;
struct udev_device;

namespace vazadar {

// hidraw interfaces through libudev: the parent hid device's HID_ID and HID_NAME, the
// usage pairs from its sysfs report descriptor, hot-plug through a udev monitor.
class UdevHIDSource final : public HIDDeviceSource {
public:
    UdevHIDSource();
    ~UdevHIDSource() override;

    std::vector<HIDInterfaceInfo> begin() override;
    void end() override;
    int monitorFd() override;
    std::vector<Event> readEvents() override;
    std::expected<int, TransportError> openDevice(const HIDInterfaceInfo& info) override;

    static std::optional<HIDInterfaceInfo> describe(udev_device* hidraw);

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace vazadar
