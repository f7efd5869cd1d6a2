#include "VazadarDevice/Transport/UnixSocketHIDSource.hpp"

#include "VazadarContracts/Device/DeviceIdentity.hpp"
#include "VazadarPlatform/Net/SeqPacketSocket.hpp"

namespace vazadar {

UnixSocketHIDSource::UnixSocketHIDSource(std::filesystem::path socketPath) : path_(std::move(socketPath)) {}

UnixSocketHIDSource::~UnixSocketHIDSource() { end(); }

HIDInterfaceInfo UnixSocketHIDSource::info() const {
    HIDInterfaceInfo i;
    i.id = "sim:" + path_.string() + ":" + std::to_string(inode_);
    i.devnode = path_.string();
    i.vendorID = DeviceIdentity::logitechVendorID;
    i.productID = DeviceIdentity::mxCreativeKeypadProductID;
    i.product = "Simulated Keypad";
    i.usagePairs = {{DeviceIdentity::vendorUsagePage, 0x1A10}};
    return i;
}

bool UnixSocketHIDSource::socketPresent() {
    auto inode = SeqPacketSocket::ownSocketInode(path_);
    if (!inode) return false;
    inode_ = *inode;
    return true;
}

std::vector<HIDInterfaceInfo> UnixSocketHIDSource::begin() {
    if (!timer_ || !timer_->valid()) timer_.emplace(1);
    present_ = socketPresent();
    if (!present_) return {};
    return {info()};
}

void UnixSocketHIDSource::end() { timer_.reset(); }

int UnixSocketHIDSource::monitorFd() { return timer_ ? timer_->fd() : -1; }

std::vector<HIDDeviceSource::Event> UnixSocketHIDSource::readEvents() {
    if (timer_) timer_->drain();
    std::vector<Event> events;
    const uint64_t oldInode = inode_;
    const HIDInterfaceInfo old = info();
    const bool now = socketPresent();
    if (present_ && (!now || inode_ != oldInode)) {
        Event gone{Event::Kind::removed, {}};
        gone.info.id = old.id;
        events.push_back(gone);
        present_ = false;
    }
    if (now && !present_) {
        events.push_back({Event::Kind::added, info()});
        present_ = true;
    }
    return events;
}

void UnixSocketHIDSource::noteRemoved(const std::string& id) {
    if (id == info().id) present_ = false;
}

std::expected<UniqueFD, TransportError> UnixSocketHIDSource::openDevice(const HIDInterfaceInfo&) {
    auto connected = SeqPacketSocket::connect(path_);
    if (!connected) {
        const auto& failure = connected.error();
        const char* prefix = failure.step == SocketFailure::Step::socket ? "socket: " : "connect: ";
        return std::unexpected(TransportError::fromErrno(failure.error, prefix));
    }
    return std::move(*connected);
}

}  // namespace vazadar
