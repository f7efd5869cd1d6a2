#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "VazadarDevice/Transport/TransportError.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

struct HIDUsagePair {
    int page = 0;
    int usage = 0;
    bool operator==(const HIDUsagePair&) const = default;
};

// One HID interface as discovery sees it, without opening it.
struct HIDInterfaceInfo {
    std::string id;       // stable while present (sysfs path, or a simulator name)
    std::string devnode;  // what to open (/dev/hidrawN)
    std::optional<int64_t> vendorID;
    std::optional<int64_t> productID;
    std::optional<std::string> product;
    std::vector<HIDUsagePair> usagePairs;  // top-level application collections
    std::optional<std::string> usbDevice;  // the USB device above it
};

// The (usage page, usage) pairs of a report descriptor's top-level application collections.
std::vector<HIDUsagePair> hidUsagePairs(std::span<const uint8_t> reportDescriptor);
// Logitech, a product id in 0...0xFFFF, and the usage pair (0xFF43, 0x1A10).
bool isKeypadVendorInterface(const HIDInterfaceInfo& info);

// Discovery, hot-plug and opening of HID interfaces: libudev and /dev/hidraw in
// production, a simulated keypad in tests.
class HIDDeviceSource {
public:
    struct Event {
        enum class Kind { added, removed };
        Kind kind = Kind::added;
        HIDInterfaceInfo info;  // for removed only `id` is set
    };

    virtual ~HIDDeviceSource() = default;
    // Starts hot-plug monitoring; returns the interfaces present now.
    virtual std::vector<HIDInterfaceInfo> begin() = 0;
    virtual void end() = 0;
    // Readable when events are waiting; -1 without hot-plug.
    virtual int monitorFd() = 0;
    virtual std::vector<Event> readEvents() = 0;
    // A read-write, close-on-exec descriptor that carries one report per read and write.
    virtual std::expected<UniqueFD, TransportError> openDevice(const HIDInterfaceInfo& info) = 0;
    // The transport dropped the interface because its descriptor hung up.
    virtual void noteRemoved(const std::string& /*id*/) {}
};

}  // namespace vazadar
