#pragma once
#include <filesystem>
#include <optional>

#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarPlatform/Tasks/IntervalTimer.hpp"

namespace vazadar {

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

}  // namespace vazadar
