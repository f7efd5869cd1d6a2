#include "VazadarDevice/Transport/HIDRawTransport.hpp"

#include <future>

#include <fmt/format.h>

#include "VazadarPlatform/System/AppLogSink.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"
#include "VazadarPlatform/Tasks/ThreadName.hpp"

namespace vazadar {

HIDRawTransport::HIDRawTransport(std::shared_ptr<HIDDeviceSource> source, std::shared_ptr<HIDTrace> trace)
    : source_(std::move(source)), trace_(std::move(trace)) {}

HIDRawTransport::~HIDRawTransport() {
    close();
    if (thread_.joinable()) {
        performAndWait([this] {
            if (started_) source_->end();
            started_ = false;
        });
        quit_ = true;
        wakeLoop();
        if (onLoopThread()) thread_.detach();
        else thread_.join();
    }
}

void HIDRawTransport::setOnArrival(ArrivalHandler handler) {
    std::lock_guard guard(lock_);
    onArrival_ = std::move(handler);
}
void HIDRawTransport::setOnRemoval(RemovalHandler handler) {
    std::lock_guard guard(lock_);
    onRemoval_ = std::move(handler);
}
void HIDRawTransport::setOnInputReport(InputHandler handler) {
    std::lock_guard guard(lock_);
    onInputReport_ = std::move(handler);
}
std::optional<DeviceIdentity> HIDRawTransport::identity() {
    std::lock_guard guard(lock_);
    return identity_;
}
bool HIDRawTransport::isOpen() {
    std::lock_guard guard(lock_);
    return openSeized_.has_value();
}
std::optional<std::string> HIDRawTransport::usbDevice() {
    std::lock_guard guard(lock_);
    if (!device_) return std::nullopt;
    return device_->usbDevice;
}

void HIDRawTransport::trace(const std::string& direction, const std::vector<uint8_t>& bytes, std::optional<int32_t> result) {
    if (trace_) trace_->record(direction, bytes, result);
}

DeviceIdentity HIDRawTransport::identityFor(const HIDInterfaceInfo& info) {
    const auto vendor = static_cast<uint16_t>(info.vendorID.value_or(0));
    const auto product = static_cast<uint16_t>(info.productID.value_or(0));
    for (const auto& supported : DeviceIdentity::supported())
        if (supported.vendorID == vendor && supported.productID == product) return supported;
    return DeviceIdentity{vendor, product, info.product.value_or("MX Keypad")};
}

bool HIDRawTransport::onLoopThread() const { return std::this_thread::get_id() == threadID_; }

void HIDRawTransport::wakeLoop() {
    if (wake_) wake_->signal();
}

void HIDRawTransport::performAndWait(std::function<void()> work) {
    if (onLoopThread()) {
        work();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    {
        std::lock_guard guard(taskLock_);
        tasks_.push_back([work = std::move(work), done] {
            work();
            done->set_value();
        });
    }
    wakeLoop();
    future.wait();
}

void HIDRawTransport::start() {
    bool created = false;
    {
        std::lock_guard guard(lock_);
        if (!thread_.joinable()) {
            wake_ = std::make_unique<WakeEvent>();
            std::promise<void> ready;
            auto readyFuture = ready.get_future();
            thread_ = std::thread([this, &ready] {
                setCurrentThreadName("KeypadHID");
                threadID_ = std::this_thread::get_id();
                ready.set_value();
                loop();
            });
            readyFuture.wait();
            created = true;
        }
    }
    (void)created;
    performAndWait([this] {
        if (started_) return;
        started_ = true;
        for (const auto& info : source_->begin()) handleArrival(info, true);
    });
}

void HIDRawTransport::stop() {
    close();
    if (!thread_.joinable()) return;
    performAndWait([this] {
        {
            std::lock_guard guard(lock_);
            device_.reset();
            identity_.reset();
        }
        if (started_) source_->end();
        started_ = false;
    });
}

void HIDRawTransport::handleArrival(const HIDInterfaceInfo& info, bool initial) {
    if (!isKeypadVendorInterface(info)) return;
    DeviceIdentity identity = identityFor(info);
    ArrivalHandler callback;
    {
        std::lock_guard guard(lock_);
        if (device_) return;
        device_ = info;
        identity_ = identity;
        callback = onArrival_;
    }
    writeSystemLog("com.vazadar.app", "device", fmt::format("Matched Logitech keypad product id: {:04X}", identity.productID));
    if (callback) callback(identity, initial);
}

void HIDRawTransport::handleRemoval(const std::string& id) {
    RemovalHandler callback;
    std::shared_ptr<HIDRawDevice> fd;
    {
        std::lock_guard output(outputLock_);
        std::lock_guard guard(lock_);
        if (!device_ || device_->id != id) return;
        fd = std::move(fd_);
        fd_.reset();
        openSeized_.reset();
        device_.reset();
        identity_.reset();
        callback = onRemoval_;
    }
    fd.reset();
    source_->noteRemoved(id);
    if (callback) callback();
}

std::expected<void, TransportError> HIDRawTransport::open(bool seize) {
    trace(seize ? "open-seize" : "open-shared", {}, std::nullopt);
    std::optional<HIDInterfaceInfo> info;
    std::optional<bool> current;
    std::optional<DeviceIdentity> identity;
    {
        std::lock_guard guard(lock_);
        info = device_;
        current = openSeized_;
        identity = identity_;
    }
    if (!info) return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
    if (current) {
        if (*current == seize) return {};
        close();
    }
    bool supported = false;
    for (const auto& s : DeviceIdentity::supported())
        if (identity && s.vendorID == identity->vendorID && s.productID == identity->productID) supported = true;
    if (seize && !supported)
        return std::unexpected(TransportError{TransportError::unsupported,
                                              "hidraw open: " + TransportError::describe(TransportError::unsupported)});
    auto opened = source_->openDevice(*info);
    if (!opened)
        return std::unexpected(TransportError{opened.error().code, "hidraw open: " + TransportError::describe(opened.error().code)});
    auto fd = std::make_shared<HIDRawDevice>(std::move(*opened));
    if (int err = seize ? fd->lockExclusive() : 0; err != 0) {
        int32_t code = TransportError::codeForErrno(err);
        return std::unexpected(TransportError{code, "hidraw open: " + TransportError::describe(code)});
    }
    {
        std::lock_guard guard(lock_);
        if (!device_ || device_->id != info->id) {
            return std::unexpected(TransportError{TransportError::noDevice, "no keypad connected"});
        }
        fd_ = fd;
        openSeized_ = seize;
    }
    wakeLoop();
    return {};
}

void HIDRawTransport::close() {
    trace("close", {}, std::nullopt);
    std::shared_ptr<HIDRawDevice> fd;
    bool seized = false;
    {
        std::lock_guard guard(lock_);
        fd = std::move(fd_);
        fd_.reset();
        seized = openSeized_.value_or(false);
        openSeized_.reset();
    }
    if (!fd) return;
    if (seized) fd->unlock();
    wakeLoop();
}

std::expected<void, TransportError> HIDRawTransport::setReport(const std::vector<uint8_t>& report) {
    std::lock_guard output(outputLock_);
    trace("output", report, std::nullopt);
    std::shared_ptr<HIDRawDevice> fd;
    bool supported = false;
    {
        std::lock_guard guard(lock_);
        fd = fd_;
        if (identity_)
            for (const auto& s : DeviceIdentity::supported())
                if (s.vendorID == identity_->vendorID && s.productID == identity_->productID) supported = true;
    }
    if (!fd) {
        trace("output-result", report, TransportError::notOpen);
        return std::unexpected(TransportError{TransportError::notOpen, "device not open"});
    }
    if (report.empty()) return std::unexpected(TransportError{0, "empty report"});
    if (!supported) {
        trace("output-result", report, TransportError::unsupported);
        return std::unexpected(TransportError{TransportError::unsupported,
                                              fmt::format("SetReport 0x{:02X}: {}", report[0], TransportError::describe(TransportError::unsupported))});
    }
    auto written = fd->write(report);
    int32_t result = 0;
    if (!written) result = TransportError::codeForErrno(written.error());
    else if (*written != report.size()) result = TransportError::ioError;
    trace("output-result", report, result);
    if (result == 0) return {};
    return std::unexpected(TransportError{result, fmt::format("SetReport 0x{:02X}: {}", report[0], TransportError::describe(result))});
}

HIDRawTransport::ReadResult HIDRawTransport::deliverOneReport(HIDRawDevice& fd, std::vector<uint8_t>& buffer) {
    std::lock_guard reading(readLock_);
    PacketRead read = fd.read(buffer);
    if (read.size == 0) return read.ended ? ReadResult::ended : ReadResult::none;
    std::vector<uint8_t> report(buffer.begin(), buffer.begin() + static_cast<long>(read.size));
    trace("input", report, std::nullopt);
    InputHandler callback;
    {
        std::lock_guard guard(lock_);
        callback = onInputReport_;
    }
    if (callback) callback(report);
    return ReadResult::report;
}

void HIDRawTransport::readPendingInput() {
    if (onLoopThread()) return;
    std::shared_ptr<HIDRawDevice> fd;
    {
        std::lock_guard guard(lock_);
        fd = fd_;
    }
    if (!fd) return;
    std::vector<uint8_t> buffer(1024);
    // Removal stays the loop's to notice.
    while (deliverOneReport(*fd, buffer) == ReadResult::report) {
    }
}

void HIDRawTransport::loop() {
    std::vector<uint8_t> buffer(1024);
    while (!quit_) {
        std::shared_ptr<HIDRawDevice> fd;
        std::string deviceID;
        {
            std::lock_guard guard(lock_);
            fd = fd_;
            if (device_) deviceID = device_->id;
        }
        const int monitor = started_ ? source_->monitorFd() : -1;
        PollItem items[3];
        size_t count = 0;
        items[count++] = {wake_->fd()};
        int monitorSlot = -1, deviceSlot = -1;
        if (monitor >= 0) {
            monitorSlot = static_cast<int>(count);
            items[count++] = {monitor};
        }
        if (fd) {
            deviceSlot = static_cast<int>(count);
            items[count++] = {fd->fd()};
        }
        if (pollFDs(std::span(items, count), -1) < 0) break;
        if (items[0].readable) wake_->drain();
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard guard(taskLock_);
                if (tasks_.empty()) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        if (quit_) break;
        if (monitorSlot >= 0 && items[monitorSlot].readable && started_) {
            for (auto& event : source_->readEvents()) {
                if (event.kind == HIDDeviceSource::Event::Kind::added) handleArrival(event.info, false);
                else handleRemoval(event.info.id);
            }
        }
        if (deviceSlot >= 0 && items[deviceSlot].ready()) {
            bool current;
            {
                std::lock_guard guard(lock_);
                current = fd_ == fd;
            }
            if (!current) continue;
            const PollItem& device = items[deviceSlot];
            bool removed = false;
            if (device.readable) {
                removed = deliverOneReport(*fd, buffer) == ReadResult::ended;
            } else if (device.hungUp) {
                removed = true;
            }
            if (removed) handleRemoval(deviceID);
        }
    }
}

}  // namespace vazadar
