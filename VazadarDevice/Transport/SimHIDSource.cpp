#include "VazadarDevice/Transport/SimHIDSource.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

SimHIDSource::SimHIDSource(std::shared_ptr<KeypadSim> sim, bool pluggedIn, uint16_t productID)
    : sim_(std::move(sim)), plugged_(pluggedIn), productID_(productID) {
    eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (plugged_) plugCount_ = 1;
}

SimHIDSource::~SimHIDSource() {
    if (eventFd_ >= 0) ::close(eventFd_);
}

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

int SimHIDSource::monitorFd() { return eventFd_; }

std::vector<HIDDeviceSource::Event> SimHIDSource::readEvents() {
    uint64_t value;
    while (::read(eventFd_, &value, sizeof value) > 0) {
    }
    std::lock_guard guard(lock_);
    return std::exchange(events_, {});
}

void SimHIDSource::post(Event event) {
    {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
    }
    uint64_t one = 1;
    ssize_t ignored = ::write(eventFd_, &one, sizeof one);
    (void)ignored;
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

std::expected<int, TransportError> SimHIDSource::openDevice(const HIDInterfaceInfo& requested) {
    {
        std::lock_guard guard(lock_);
        ++opens_;
        if (!plugged_ || requested.id != "sim:keypad:" + std::to_string(plugCount_))
            return std::unexpected(TransportError::fromErrno(ENODEV, "open sim: "));
        if (openError_) return std::unexpected(TransportError::fromErrno(*openError_, "open sim: "));
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return std::unexpected(TransportError::fromErrno(errno, "socketpair: "));
    sim_->attach(fds[1]);
    return fds[0];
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

namespace {
bool fillAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.empty() || text.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size());
    return true;
}
}  // namespace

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
    struct stat st{};
    if (::lstat(path_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
    inode_ = st.st_ino;
    return true;
}

std::vector<HIDInterfaceInfo> UnixSocketHIDSource::begin() {
    if (timerFd_ < 0) {
        timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        itimerspec spec{{1, 0}, {1, 0}};
        if (timerFd_ >= 0) ::timerfd_settime(timerFd_, 0, &spec, nullptr);
    }
    present_ = socketPresent();
    if (!present_) return {};
    return {info()};
}

void UnixSocketHIDSource::end() {
    if (timerFd_ >= 0) ::close(timerFd_);
    timerFd_ = -1;
}

int UnixSocketHIDSource::monitorFd() { return timerFd_; }

std::vector<HIDDeviceSource::Event> UnixSocketHIDSource::readEvents() {
    uint64_t ticks;
    while (::read(timerFd_, &ticks, sizeof ticks) > 0) {
    }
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

std::expected<int, TransportError> UnixSocketHIDSource::openDevice(const HIDInterfaceInfo&) {
    sockaddr_un addr;
    if (!fillAddress(path_, addr)) return std::unexpected(TransportError::fromErrno(ENAMETOOLONG, "connect: "));
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(TransportError::fromErrno(errno, "socket: "));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        ::close(fd);
        return std::unexpected(TransportError::fromErrno(err, "connect: "));
    }
    return fd;
}

// ---- Simulator server ----

KeypadSimServer::KeypadSimServer(std::shared_ptr<KeypadSim> sim, std::filesystem::path socketPath)
    : sim_(std::move(sim)), path_(std::move(socketPath)) {}

KeypadSimServer::~KeypadSimServer() { stop(); }

std::expected<void, std::string> KeypadSimServer::start() {
    sockaddr_un addr;
    if (!fillAddress(path_, addr)) return std::unexpected("socket path is empty or longer than 107 bytes");
    struct stat st{};
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid())
            return std::unexpected("refusing to replace " + path_.string() + ": not a socket of ours");
        int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        bool answered = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) ::close(probe);
        if (answered) return std::unexpected("another simulator already listens on " + path_.string());
        ::unlink(path_.c_str());
    }
    listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path_.c_str(), 0600) != 0 ||
        ::listen(listenFd_, 4) != 0) {
        std::string err = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return std::unexpected("listen on " + path_.string() + ": " + err);
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] {
        for (;;) {
            pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents) return;
            if (fds[0].revents & POLLIN) {
                int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) sim_->attach(fd);
            }
        }
    });
    return {};
}

void KeypadSimServer::stop() {
    if (wakeFd_ >= 0) {
        uint64_t one = 1;
        ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
        (void)ignored;
    }
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(path_.c_str());
    }
    listenFd_ = -1;
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
    sim_->disconnect();
}

}  // namespace vazadar
