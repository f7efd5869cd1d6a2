#pragma once
#include <memory>
#include <mutex>

#include "VazadarDevice/Transport/KeypadUSBReenumerating.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

// Re-enumeration of a simulated keypad: it leaves and comes back after `gap` seconds, on a
// queue of its own that ends with it (a return still pending then is dropped).
class SimUSBReenumerator final : public KeypadUSBReenumerating {
public:
    SimUSBReenumerator(std::shared_ptr<SimHIDSource> source, double gap = 0.05, bool comesBack = true)
        : source_(std::move(source)), gap_(gap), comesBack_(comesBack) {}
    std::expected<void, TransportError> reenumerate(const DeviceIdentity& identity,
                                                    const std::optional<std::string>& usbDevice) override;
    int calls();

private:
    std::weak_ptr<SimHIDSource> source_;
    double gap_;
    bool comesBack_;
    std::mutex lock_;
    int calls_ = 0;
    SerialQueue queue_{"com.vazadar.sim.usb"};
};

}  // namespace vazadar
