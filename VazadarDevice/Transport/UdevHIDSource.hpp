#pragma once
#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarPlatform/HID/UdevHIDRawMonitor.hpp"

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
    std::expected<UniqueFD, TransportError> openDevice(const HIDInterfaceInfo& info) override;

    static HIDInterfaceInfo describe(const UdevHIDRawNode& node);

private:
    UdevHIDRawMonitor monitor_;
};

}  // namespace vazadar
