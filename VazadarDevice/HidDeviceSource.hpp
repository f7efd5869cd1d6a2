#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TransportError.hpp"

namespace vazadar {

struct HidUsagePair {
    int page = 0;
    int usage = 0;
    bool operator==(const HidUsagePair&) const = default;
};

// One HID interface as discovery sees it, without opening it.
struct HidInterfaceInfo {
    std::string id;       // stable while present (sysfs path, or a simulator name)
    std::string devnode;  // what to open (/dev/hidrawN)
    std::optional<int64_t> vendorID;
    std::optional<int64_t> productID;
    std::optional<std::string> product;
    std::vector<HidUsagePair> usagePairs;  // top-level application collections
    std::optional<std::string> usbDevice;  // the USB device above it
};

// The (usage page, usage) pairs of a report descriptor's top-level application collections.
std::vector<HidUsagePair> hidUsagePairs(std::span<const uint8_t> reportDescriptor);
// Logitech, a product id in 0...0xFFFF, and the usage pair (0xFF43, 0x1A10).
bool isKeypadVendorInterface(const HidInterfaceInfo& info);

// Discovery, hot-plug and opening of HID interfaces: libudev and /dev/hidraw in
// production, a simulated keypad in tests.
class HidDeviceSource {
public:
    struct Event {
        enum class Kind { added, removed };
        Kind kind = Kind::added;
        HidInterfaceInfo info;  // for removed only `id` is set
    };

    virtual ~HidDeviceSource() = default;
    // Starts hot-plug monitoring; returns the interfaces present now.
    virtual std::vector<HidInterfaceInfo> begin() = 0;
    virtual void end() = 0;
    // Readable when events are waiting; -1 without hot-plug.
    virtual int monitorFd() = 0;
    virtual std::vector<Event> readEvents() = 0;
    // A read-write, close-on-exec descriptor that carries one report per read and write.
    virtual std::expected<int, TransportError> openDevice(const HidInterfaceInfo& info) = 0;
    // The transport dropped the interface because its descriptor hung up.
    virtual void noteRemoved(const std::string& /*id*/) {}
};

}  // namespace vazadar
