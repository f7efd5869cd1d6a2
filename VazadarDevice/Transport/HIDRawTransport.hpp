#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "VazadarDevice/Transport/HIDTrace.hpp"
#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarDevice/Transport/KeypadTransport.hpp"
#include "VazadarPlatform/HID/HIDRawDevice.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"

namespace vazadar {

// The keypad's HID interface over a raw report descriptor (/dev/hidraw*, or a simulator's
// socket): discovery and hot-plug from a HIDDeviceSource, one thread ("KeypadHID") that
// polls the source and the open descriptor and runs every callback (input reports also
// on a thread that reads what is waiting through readPendingInput), an advisory
// exclusive flock as "seize", POLLHUP/ENODEV as removal.
class HIDRawTransport final : public KeypadTransport {
public:
    explicit HIDRawTransport(std::shared_ptr<HIDDeviceSource> source, std::shared_ptr<HIDTrace> trace = HIDTrace::fromEnvironment());
    ~HIDRawTransport() override;

    void setOnArrival(ArrivalHandler handler) override;
    void setOnRemoval(RemovalHandler handler) override;
    void setOnInputReport(InputHandler handler) override;
    std::optional<DeviceIdentity> identity() override;
    bool isOpen() override;
    std::optional<std::string> usbDevice() override;
    void start() override;
    void stop() override;
    std::expected<void, TransportError> open(bool seize) override;
    void close() override;
    std::expected<void, TransportError> setReport(const std::vector<uint8_t>& report) override;
    void readPendingInput() override;

    static DeviceIdentity identityFor(const HIDInterfaceInfo& info);

private:
    void loop();
    void wakeLoop();
    void performAndWait(std::function<void()> work);
    bool onLoopThread() const;
    void handleArrival(const HIDInterfaceInfo& info, bool initial);
    void handleRemoval(const std::string& id);
    enum class ReadResult { report, none, ended };
    // Reads one waiting report and hands it on, under readLock_ so reports keep their order.
    ReadResult deliverOneReport(HIDRawDevice& fd, std::vector<uint8_t>& buffer);
    void trace(const std::string& direction, const std::vector<uint8_t>& bytes, std::optional<int32_t> result);

    std::shared_ptr<HIDDeviceSource> source_;
    std::shared_ptr<HIDTrace> trace_;
    std::mutex lock_;
    std::mutex outputLock_;
    // Held from reading a report until its handler returns.
    std::mutex readLock_;
    ArrivalHandler onArrival_;
    RemovalHandler onRemoval_;
    InputHandler onInputReport_;
    bool started_ = false;
    std::optional<HIDInterfaceInfo> device_;
    std::optional<DeviceIdentity> identity_;
    std::shared_ptr<HIDRawDevice> fd_;
    std::optional<bool> openSeized_;

    std::unique_ptr<WakeEvent> wake_;
    std::thread thread_;
    std::thread::id threadID_;
    std::atomic<bool> quit_{false};
    std::mutex taskLock_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace vazadar
