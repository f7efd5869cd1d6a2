#include "VazadarDevice/Transport/SimHIDSource.hpp"

#include <cerrno>

#include "VazadarPlatform/Net/SeqPacketSocket.hpp"

namespace vazadar {

SimHIDSource::SimHIDSource(std::shared_ptr<KeypadSim> sim, bool pluggedIn, uint16_t productID)
    : sim_(std::move(sim)), plugged_(pluggedIn), productID_(productID) {
    if (plugged_) plugCount_ = 1;
}

SimHIDSource::~SimHIDSource() = default;

HIDInterfaceInfo SimHIDSource::info() {
    std::lock_guard guard(lock_);
    HIDInterfaceInfo i;
    i.id = "sim:keypad:" + std::to_string(plugCount_);
    i.devnode = "sim";
    i.vendorID = DeviceIdentity::logitechVendorID;
    i.productID = productID_;
    i.product = "Simulated Keypad";
    i.usagePairs = {{DeviceIdentity::vendorUsagePage, 0x1A10}};
    i.usbDevice = "sim:usb";
    return i;
}

std::vector<HIDInterfaceInfo> SimHIDSource::begin() {
    bool plugged;
    {
        std::lock_guard guard(lock_);
        events_.clear();
        plugged = plugged_;
    }
    if (!plugged) return {};
    return {info()};
}

void SimHIDSource::end() {}

int SimHIDSource::monitorFd() { return eventWake_.fd(); }

std::vector<HIDDeviceSource::Event> SimHIDSource::readEvents() {
    eventWake_.drain();
    std::lock_guard guard(lock_);
    return std::exchange(events_, {});
}

void SimHIDSource::post(Event event) {
    {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
    }
    eventWake_.signal();
}

void SimHIDSource::plugIn() {
    {
        std::lock_guard guard(lock_);
        if (plugged_) return;
        plugged_ = true;
        ++plugCount_;
    }
    post({Event::Kind::added, info()});
}

void SimHIDSource::unplug() {
    HIDInterfaceInfo gone;
    {
        std::lock_guard guard(lock_);
        if (!plugged_) return;
        plugged_ = false;
    }
    gone = info();
    sim_->disconnect();
    post({Event::Kind::removed, gone});
}

void SimHIDSource::failOpens(std::optional<int> err) {
    std::lock_guard guard(lock_);
    openError_ = err;
}

int SimHIDSource::opens() {
    std::lock_guard guard(lock_);
    return opens_;
}

std::expected<UniqueFD, TransportError> SimHIDSource::openDevice(const HIDInterfaceInfo& requested) {
    {
        std::lock_guard guard(lock_);
        ++opens_;
        if (!plugged_ || requested.id != "sim:keypad:" + std::to_string(plugCount_))
            return std::unexpected(TransportError::fromErrno(ENODEV, "open sim: "));
        if (openError_) return std::unexpected(TransportError::fromErrno(*openError_, "open sim: "));
    }
    auto ends = SeqPacketSocket::pair();
    if (!ends) return std::unexpected(TransportError::fromErrno(ends.error().error, "socketpair: "));
    sim_->attach(std::move(ends->second));
    return std::move(ends->first);
}

}  // namespace vazadar
