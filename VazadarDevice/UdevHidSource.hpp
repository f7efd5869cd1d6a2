#pragma once
#include "HidDeviceSource.hpp"

struct udev;
struct udev_monitor;
struct udev_device;

namespace vazadar {

// hidraw interfaces through libudev: the parent hid device's HID_ID and HID_NAME, the
// usage pairs from its sysfs report descriptor, hot-plug through a udev monitor.
class UdevHidSource final : public HidDeviceSource {
public:
    UdevHidSource();
    ~UdevHidSource() override;

    std::vector<HidInterfaceInfo> begin() override;
    void end() override;
    int monitorFd() override;
    std::vector<Event> readEvents() override;
    std::expected<int, TransportError> openDevice(const HidInterfaceInfo& info) override;

    static std::optional<HidInterfaceInfo> describe(udev_device* hidraw);

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace vazadar
