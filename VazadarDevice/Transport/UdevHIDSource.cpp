#include "VazadarDevice/Transport/UdevHIDSource.hpp"

#include <cstdio>

#include "VazadarDevice/Transport/USBDevfsReenumerator.hpp"
#include "VazadarPlatform/HID/HIDRawDevice.hpp"

namespace vazadar {

UdevHIDSource::UdevHIDSource() = default;

UdevHIDSource::~UdevHIDSource() { end(); }

HIDInterfaceInfo UdevHIDSource::describe(const UdevHIDRawNode& node) {
    HIDInterfaceInfo info;
    info.id = node.syspath;
    info.devnode = node.devnode;
    if (!node.parent) return info;
    const UdevHIDParent& hid = *node.parent;
    if (hid.hidID) {
        unsigned bus = 0, vendor = 0, product = 0;
        if (std::sscanf(hid.hidID->c_str(), "%x:%x:%x", &bus, &vendor, &product) == 3) {
            info.vendorID = vendor;
            info.productID = product;
        }
    }
    info.product = hid.hidName;
    if (!hid.syspath.empty()) info.usagePairs = hidUsagePairs(hid.reportDescriptor);
    info.usbDevice = USBDevfsReenumerator::keypadUSBDeviceAbove(node.syspath);
    return info;
}

std::vector<HIDInterfaceInfo> UdevHIDSource::begin() {
    std::vector<HIDInterfaceInfo> found;
    for (const auto& node : monitor_.begin()) found.push_back(describe(node));
    return found;
}

void UdevHIDSource::end() { monitor_.end(); }

int UdevHIDSource::monitorFd() { return monitor_.fd(); }

std::vector<HIDDeviceSource::Event> UdevHIDSource::readEvents() {
    std::vector<Event> events;
    for (const auto& event : monitor_.readEvents()) {
        if (event.kind == UdevHIDRawEvent::Kind::added) {
            events.push_back({Event::Kind::added, describe(event.node)});
        } else {
            Event ev{Event::Kind::removed, {}};
            ev.info.id = event.node.syspath;
            events.push_back(std::move(ev));
        }
    }
    return events;
}

std::expected<UniqueFD, TransportError> UdevHIDSource::openDevice(const HIDInterfaceInfo& info) {
    auto fd = HIDRawDevice::open(info.devnode);
    if (!fd) return std::unexpected(TransportError::fromErrno(fd.error(), "open " + info.devnode + ": "));
    return std::move(*fd);
}

}  // namespace vazadar
