#include "VazadarPlatform/HID/UdevHIDRawMonitor.hpp"

#include <fcntl.h>
#include <libudev.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace vazadar {

namespace {
std::optional<UdevHIDRawNode> describe(udev_device* dev) {
    const char* syspath = udev_device_get_syspath(dev);
    const char* node = udev_device_get_devnode(dev);
    if (!syspath || !node) return std::nullopt;
    UdevHIDRawNode info{syspath, node, std::nullopt};
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(dev, "hid", nullptr);
    if (!hid) return info;
    UdevHIDParent parent;
    if (const char* hidID = udev_device_get_property_value(hid, "HID_ID")) parent.hidID = hidID;
    if (const char* name = udev_device_get_property_value(hid, "HID_NAME")) parent.hidName = name;
    if (const char* hidPath = udev_device_get_syspath(hid)) {
        parent.syspath = hidPath;
        std::ifstream in(std::string(hidPath) + "/report_descriptor", std::ios::binary);
        parent.reportDescriptor.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (parent.reportDescriptor.size() > 65536) parent.reportDescriptor.resize(65536);
    }
    info.parent = std::move(parent);
    return info;
}
}  // namespace

UdevHIDRawMonitor::~UdevHIDRawMonitor() { end(); }

std::vector<UdevHIDRawNode> UdevHIDRawMonitor::begin() {
    std::vector<UdevHIDRawNode> found;
    if (!udev_) udev_ = udev_new();
    if (!udev_) return found;
    if (!monitor_) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_) {
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr);
            if (udev_monitor_enable_receiving(monitor_) != 0) {
                udev_monitor_unref(monitor_);
                monitor_ = nullptr;
            } else {
                int fd = udev_monitor_get_fd(monitor_);
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            }
        }
    }
    udev_enumerate* e = udev_enumerate_new(udev_);
    if (!e) return found;
    udev_enumerate_add_match_subsystem(e, "hidraw");
    udev_enumerate_scan_devices(e);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
        udev_device* dev = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        if (!dev) continue;
        if (auto info = describe(dev)) found.push_back(std::move(*info));
        udev_device_unref(dev);
    }
    udev_enumerate_unref(e);
    return found;
}

void UdevHIDRawMonitor::end() {
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    if (udev_) udev_unref(udev_);
    udev_ = nullptr;
}

int UdevHIDRawMonitor::fd() const { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

std::vector<UdevHIDRawEvent> UdevHIDRawMonitor::readEvents() {
    std::vector<UdevHIDRawEvent> events;
    if (!monitor_) return events;
    while (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        const char* action = udev_device_get_action(dev);
        const char* syspath = udev_device_get_syspath(dev);
        if (action && syspath) {
            if (std::strcmp(action, "add") == 0) {
                if (auto info = describe(dev)) events.push_back({UdevHIDRawEvent::Kind::added, std::move(*info)});
            } else if (std::strcmp(action, "remove") == 0) {
                UdevHIDRawEvent ev{UdevHIDRawEvent::Kind::removed, {}};
                ev.node.syspath = syspath;
                events.push_back(std::move(ev));
            }
        }
        udev_device_unref(dev);
    }
    return events;
}

}  // namespace vazadar
