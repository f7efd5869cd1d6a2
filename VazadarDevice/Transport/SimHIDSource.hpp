#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Transport/KeypadUSBReenumerating.hpp"
#include "VazadarPlatform/Tasks/IntervalTimer.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"

namespace vazadar {

// Presents a KeypadSim as a plugged-in keypad: each open makes a SOCK_SEQPACKET
// socketpair, hands one end to the simulator and returns the other.
class SimHIDSource final : public HIDDeviceSource, public std::enable_shared_from_this<SimHIDSource> {
public:
    explicit SimHIDSource(std::shared_ptr<KeypadSim> sim, bool pluggedIn = true, uint16_t productID = 0xC354);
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

// Re-enumeration of a simulated keypad: it leaves and comes back after `gap` seconds.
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
};

// The client side of the `vazadar-keypad-sim` program: a keypad is present while its
// socket exists; each open connects to it.
class UnixSocketHIDSource final : public HIDDeviceSource {
public:
    explicit UnixSocketHIDSource(std::filesystem::path socketPath);
    ~UnixSocketHIDSource() override;

    std::vector<HIDInterfaceInfo> begin() override;
    void end() override;
    int monitorFd() override;
    std::vector<Event> readEvents() override;
    std::expected<UniqueFD, TransportError> openDevice(const HIDInterfaceInfo& info) override;
    // A hang-up while the socket stays: offer the keypad again at the next check.
    void noteRemoved(const std::string& id) override;

private:
    bool socketPresent();
    HIDInterfaceInfo info() const;

    std::filesystem::path path_;
    std::optional<IntervalTimer> timer_;
    bool present_ = false;
    uint64_t inode_ = 0;
};

// Serves a KeypadSim on a listening SOCK_SEQPACKET Unix socket, one connection at a time.
class KeypadSimServer {
public:
    KeypadSimServer(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath);
    ~KeypadSimServer();
    // Binds (refusing a path that exists and is not a stale socket) and accepts until stop().
    std::expected<void, std::string> start();
    void stop();

private:
    std::shared_ptr<KeypadSim> sim_;
    std::filesystem::path path_;
    UniqueFD listenFD_;
    WakeEvent wake_;
    std::thread thread_;
};

}  // namespace vazadar
