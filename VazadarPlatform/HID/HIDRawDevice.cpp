#include "VazadarPlatform/HID/HIDRawDevice.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vazadar {

std::expected<UniqueFD, int> HIDRawDevice::open(const std::filesystem::path& devnode) {
    UniqueFD fd(::open(devnode.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return std::unexpected(errno);
    return fd;
}

HIDRawDevice::HIDRawDevice(UniqueFD fd) : fd_(std::move(fd)) { socket_ = fd_ && SeqPacketSocket::isSocket(fd_.get()); }

std::expected<size_t, int> HIDRawDevice::write(std::span<const uint8_t> report) {
    if (socket_) return SeqPacketSocket::send(fd_.get(), report);
    ssize_t n;
    do {
        n = ::write(fd_.get(), report.data(), report.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::unexpected(errno);
    return static_cast<size_t>(n);
}

PacketRead HIDRawDevice::read(std::span<uint8_t> buffer) {
    if (socket_) return SeqPacketSocket::receive(fd_.get(), buffer);
    ssize_t n = ::read(fd_.get(), buffer.data(), buffer.size());
    if (n > 0) return {static_cast<size_t>(n), false};
    return {0, n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)};
}

int HIDRawDevice::lockExclusive() { return ::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

void HIDRawDevice::unlock() { ::flock(fd_.get(), LOCK_UN); }

}  // namespace vazadar
