#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "tests/VazadarDevice/KeypadDeviceTestAccess.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarDevice/Sim/KeypadSimServer.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"
#include "VazadarDevice/Transport/UnixSocketHIDSource.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::test {

// A solid 118 x 118 baseline JPEG.
inline std::vector<uint8_t> solidJPEG(uint8_t r, uint8_t g, uint8_t b, int width = 118, int height = 118) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 0xFF;
    }
    return *encodeJPEG(pixels.data(), width, height, width * 4, 85);
}

using vazadar::testing::waitFor;

// Runs delayed recovery steps after a hundredth of their delay, and remembers the delays.
class FastScheduler final : public DeviceRecoveryScheduling {
public:
    void schedule(double after, std::function<void()> work) override {
        {
            std::lock_guard guard(lock_);
            delays_.push_back(after);
            if (held_) {
                pending_.push_back(std::move(work));
                return;
            }
        }
        queue_.asyncAfter(after * 0.01, std::move(work));
    }
    // While held, scheduled work waits for runHeld().
    void hold(bool held) {
        std::lock_guard guard(lock_);
        held_ = held;
    }
    void runHeld() {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard guard(lock_);
            work.swap(pending_);
        }
        for (auto& w : work) queue_.async(std::move(w));
    }
    // Returns once work released so far has been handed on.
    void sync() { queue_.sync([] {}); }
    std::vector<double> delays() {
        std::lock_guard guard(lock_);
        return delays_;
    }

private:
    SerialQueue queue_{"test.recovery"};
    std::mutex lock_;
    std::vector<double> delays_;
    bool held_ = false;
    std::vector<std::function<void()>> pending_;
};

struct LogSink {
    std::mutex lock;
    std::vector<std::string> lines;
    void add(const std::string& line) {
        std::lock_guard guard(lock);
        lines.push_back(line);
    }
    bool contains(const std::string& text) {
        std::lock_guard guard(lock);
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    int count(const std::string& text) {
        std::lock_guard guard(lock);
        int n = 0;
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    int countExact(const std::string& text) {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    std::vector<std::string> snapshot() {
        std::lock_guard guard(lock);
        return lines;
    }
};

using vazadar::testing::neverTimesOut;

// Short delays, so that tests run quickly, and long time-outs, so that machine load cannot
// make one fire. A test of a time-out sets that one short itself.
inline KeypadDevice::Timing fastTiming() {
    KeypadDevice::Timing t;
    t.keepAliveInterval = 0.2;
    t.connectionSettleInterval = 0.3;
    t.connectionQuietInterval = 0.3;
    t.initialProbeInterval = 0.05;
    t.requestTimeout = neverTimesOut;
    t.releaseRequestTimeout = neverTimesOut;
    t.releaseBudget = neverTimesOut;
    t.handoverBudget = neverTimesOut;
    t.emergencyRequestTimeout = neverTimesOut;
    t.emergencyLockWait = neverTimesOut;
    t.emergencyBudget = neverTimesOut;
    // Nothing acknowledges images in flight once the keypad is gone.
    t.removalDrainBudget = 0.05;
    // A keypad that comes back after a USB reset always arrives before this wait runs out.
    t.usbArrivalTimeout = neverTimesOut;
    return t;
}

// The writer's defaults with an acknowledgement wait no loaded machine runs out of.
inline FrameWriter::Config simConfig() {
    FrameWriter::Config config;
    config.ackTimeout = std::chrono::seconds(static_cast<int>(neverTimesOut));
    return config;
}

class SimDevice {
public:
    explicit SimDevice(KeypadSim::Options options = {}, bool plugged = true,
                       KeypadDevice::Timing timing = fastTiming(), FrameWriter::Config config = simConfig(),
                       bool comesBackAfterReset = true, std::shared_ptr<DeviceClock> clock = nullptr) {
        sim = std::make_shared<KeypadSim>(options);
        source = std::make_shared<SimHIDSource>(sim, plugged);
        transport = std::make_shared<HIDRawTransport>(source, nullptr);
        scheduler = std::make_shared<FastScheduler>();
        usb = std::make_shared<SimUSBReenumerator>(source, 0, comesBackAfterReset);
        KeypadDevice::Parts parts;
        parts.transport = transport;
        parts.clock = std::move(clock);
        parts.timing = timing;
        parts.usbRecovery = usb;
        parts.recoveryScheduler = scheduler;
        parts.writerConfig = config;
        parts.defaults = [this]() -> std::optional<int64_t> {
            std::lock_guard guard(fpsLock);
            return fps;
        };
        parts.systemLog = [this](const std::string& line) { logs.add(line); };
        device = KeypadDevice::create(std::move(parts));
        device->setOnInput([this](const KeypadInputEvent& e) {
            std::lock_guard guard(eventLock);
            events.push_back(e);
        });
    }
    ~SimDevice() {
        if (::testing::Test::HasFailure())
            for (const auto& line : logs.snapshot()) std::fprintf(stderr, "device log: %s\n", line.c_str());
        if (device) device->stop();
        device.reset();
        transport.reset();
    }

    bool seized() {
        return waitFor([&] { return device->state().isSeized(); });
    }
    // Waits for the n-th completed takeover since the device was made.
    bool seizedTimes(int n) {
        return waitFor([&] { return logs.countExact("seized") >= n && device->state().isSeized(); });
    }
    // Starts the device and, once a present keypad's arrival has been handled, seizes it.
    void startThenSeize() {
        device->start();
        if (device->identity()) waitFor([&] { return logs.contains("keypad connected: "); });
        device->seize();
    }
    bool startAndSeize() {
        startThenSeize();
        return seized();
    }
    std::vector<KeypadInputEvent> takeEvents() {
        std::lock_guard guard(eventLock);
        return std::exchange(events, {});
    }
    size_t eventCount() {
        std::lock_guard guard(eventLock);
        return events.size();
    }

    std::shared_ptr<KeypadSim> sim;
    std::shared_ptr<SimHIDSource> source;
    std::shared_ptr<HIDRawTransport> transport;
    std::shared_ptr<FastScheduler> scheduler;
    std::shared_ptr<SimUSBReenumerator> usb;
    std::shared_ptr<KeypadDevice> device;
    LogSink logs;
    std::mutex fpsLock;
    std::optional<int64_t> fps = 30;
    std::mutex eventLock;
    std::vector<KeypadInputEvent> events;
};

// Nine distinct images, key k in a grey level of its own.
inline std::vector<KeyImage> nineImages(int64_t hashBase = 100) {
    std::vector<KeyImage> images;
    for (int64_t k = 0; k < 9; ++k) {
        auto level = static_cast<uint8_t>(20 + k * 25);
        images.push_back({k, solidJPEG(level, level, level), hashBase + k});
    }
    return images;
}

}  // namespace vazadar::test
