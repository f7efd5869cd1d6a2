#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"

namespace vazadar {

// Presents a KeypadSim as a plugged-in keypad: each open makes a SOCK_SEQPACKET
// socketpair, hands one end to the simulator and returns the other.
class SimHIDSource final : public HIDDeviceSource, public std::enable_shared_from_this<SimHIDSource> {
public:
    explicit SimHIDSource(std::shared_ptr<KeypadSim> sim, bool pluggedIn = true,
                          uint16_t productID = DeviceIdentity::mxCreativeKeypadProductID);
    ~SimHIDSource() override;

    std::vector<HIDInterfaceInfo> begin() override;
    void end() override;
    int monitorFd() override;
    std::vector<Event> readEvents() override;
    std::expected<UniqueFD, TransportError> openDevice(const HIDInterfaceInfo& info) override;

    void plugIn();
    void unplug();
    // Opens fail with this errno (EACCES, EBUSY …) until cleared.
    void failOpens(std::optional<int> err);
    int opens();

    const std::shared_ptr<KeypadSim>& sim() const { return sim_; }
    HIDInterfaceInfo info();

private:
    void post(Event event);

    std::shared_ptr<KeypadSim> sim_;
    std::mutex lock_;
    bool plugged_;
    uint16_t productID_;
    uint64_t plugCount_ = 0;
    WakeEvent eventWake_;
    std::vector<Event> events_;
    std::optional<int> openError_;
    int opens_ = 0;
};

}  // namespace vazadar
