#include "VazadarDevice/Transport/SimHIDSource.hpp"

#include <cerrno>
#include <cstring>
#include <thread>

#include "VazadarPlatform/Net/SeqPacketSocket.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"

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
    i.vendorID = 0x046D;
    i.productID = productID_;
    i.product = "Simulated Keypad";
    i.usagePairs = {{0xFF43, 0x1A10}};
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

std::expected<void, TransportError> SimUSBReenumerator::reenumerate(const DeviceIdentity& identity,
                                                                    const std::optional<std::string>& usbDevice) {
    {
        std::lock_guard guard(lock_);
        ++calls_;
    }
    if (identity.vendorID != 0x046D || identity.productID != 0xC354 || !usbDevice)
        return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    auto source = source_.lock();
    if (!source) return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    source->unplug();
    if (comesBack_) {
        std::weak_ptr<SimHIDSource> weak = source;
        double gap = gap_;
        std::thread([weak, gap] {
            std::this_thread::sleep_for(std::chrono::duration<double>(gap));
            if (auto s = weak.lock()) s->plugIn();
        }).detach();
    }
    return {};
}

int SimUSBReenumerator::calls() {
    std::lock_guard guard(lock_);
    return calls_;
}

// ---- Unix socket client ----

UnixSocketHIDSource::UnixSocketHIDSource(std::filesystem::path socketPath) : path_(std::move(socketPath)) {}

UnixSocketHIDSource::~UnixSocketHIDSource() { end(); }

HIDInterfaceInfo UnixSocketHIDSource::info() const {
    HIDInterfaceInfo i;
    i.id = "sim:" + path_.string() + ":" + std::to_string(inode_);
    i.devnode = path_.string();
    i.vendorID = 0x046D;
    i.productID = 0xC354;
    i.product = "Simulated Keypad";
    i.usagePairs = {{0xFF43, 0x1A10}};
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

// ---- Simulator server ----

KeypadSimServer::KeypadSimServer(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath)
    : sim_(std::move(sim)), path_(std::move(socketPath)) {}

KeypadSimServer::~KeypadSimServer() { stop(); }

std::expected<void, std::string> KeypadSimServer::start() {
    if (!SeqPacketSocket::fitsAddress(path_)) return std::unexpected("socket path is empty or longer than 107 bytes");
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
        if (!SeqPacketSocket::ownSocketInode(path_))
            return std::unexpected("refusing to replace " + path_.string() + ": not a socket of ours");
        if (SeqPacketSocket::connect(path_)) return std::unexpected("another simulator already listens on " + path_.string());
        std::filesystem::remove(path_, ec);
    }
    auto listening = SeqPacketSocket::listen(path_, 4);
    if (!listening) {
        const auto& failure = listening.error();
        if (failure.step == SocketFailure::Step::socket) return std::unexpected(std::string("socket: ") + std::strerror(failure.error));
        return std::unexpected("listen on " + path_.string() + ": " + std::strerror(failure.error));
    }
    listenFD_ = std::move(*listening);
    thread_ = std::thread([this] {
        for (;;) {
            PollItem items[2] = {{listenFD_.get()}, {wake_.fd()}};
            if (pollFDs(items, -1) < 0) return;
            if (items[1].ready()) return;
            if (items[0].readable) {
                if (UniqueFD fd = SeqPacketSocket::accept(listenFD_.get())) sim_->attach(std::move(fd));
            }
        }
    });
    return {};
}

void KeypadSimServer::stop() {
    wake_.signal();
    if (thread_.joinable()) thread_.join();
    if (listenFD_) {
        listenFD_.reset();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    wake_.drain();
    sim_->disconnect();
}

}  // namespace vazadar
