#pragma once
// hidraw interfaces through libudev: enumeration and a hot-plug monitor, reported as plain
// records of what udev and sysfs say.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace vazadar {

// The parent "hid" device of a hidraw node.
struct UdevHIDParent {
    std::string syspath;
    std::optional<std::string> hidID;    // HID_ID, "bus:vendor:product" in hex
    std::optional<std::string> hidName;  // HID_NAME
    std::vector<uint8_t> reportDescriptor;  // its sysfs report_descriptor, at most 64 KiB
};

struct UdevHIDRawNode {
    std::string syspath;
    std::string devnode;
    std::optional<UdevHIDParent> parent;
};

struct UdevHIDRawEvent {
    enum class Kind { added, removed };
    Kind kind = Kind::added;
    UdevHIDRawNode node;  // for removed only `syspath` is set
};

class UdevHIDRawMonitor {
public:
    UdevHIDRawMonitor() = default;
    ~UdevHIDRawMonitor();
    UdevHIDRawMonitor(const UdevHIDRawMonitor&) = delete;
    UdevHIDRawMonitor& operator=(const UdevHIDRawMonitor&) = delete;

    // Starts the monitor (non-blocking) if it is not running; returns the nodes present now.
    std::vector<UdevHIDRawNode> begin();
    void end();
    // Readable when events wait; -1 without a monitor.
    int fd() const;
    std::vector<UdevHIDRawEvent> readEvents();

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
};

}  // namespace vazadar
