#pragma once
// An open HID report descriptor: /dev/hidraw* or a SOCK_SEQPACKET socket that carries one
// report per message. Reads never block; an advisory flock stands for exclusive use.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/SeqPacketSocket.hpp"

namespace vazadar {

class HIDRawDevice {
public:
    // Opens `devnode` read-write, non-blocking and close-on-exec; errno on failure.
    static std::expected<UniqueFD, int> open(const std::filesystem::path& devnode);
    // Takes `fd` (a hidraw node or a socket).
    explicit HIDRawDevice(UniqueFD fd);

    int fd() const { return fd_.get(); }
    bool isSocket() const { return socket_; }

    // One output report, retried on EINTR; the bytes written or errno.
    std::expected<size_t, int> write(std::span<const uint8_t> report);
    // One input report, if one is waiting.
    PacketRead read(std::span<uint8_t> buffer);

    // flock(LOCK_EX | LOCK_NB): 0, or errno when another holder has it.
    int lockExclusive();
    void unlock();

private:
    UniqueFD fd_;
    bool socket_ = false;
};

}  // namespace vazadar
