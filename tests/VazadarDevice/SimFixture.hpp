#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VazadarDevice/Transport/HIDRawTransport.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarDevice/Sim/KeypadSimServer.hpp"
#include "VazadarDevice/Transport/SimHIDSource.hpp"
#include "VazadarDevice/Transport/SimUSBReenumerator.hpp"
#include "VazadarDevice/Transport/UnixSocketHIDSource.hpp"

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

inline bool waitFor(const std::function<bool()>& predicate, double seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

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

inline KeypadDevice::Timing fastTiming() {
    KeypadDevice::Timing t;
    t.keepAliveInterval = 0.2;
    t.connectionSettleInterval = 0.3;
    t.connectionQuietInterval = 0.3;
    t.initialProbeInterval = 0.05;
    t.requestTimeout = 0.3;
    t.releaseRequestTimeout = 0.2;
    t.releaseBudget = 1.5;
    t.usbArrivalTimeout = 2.0;
    return t;
}

// The writer's defaults with a longer acknowledgement wait, so that a loaded test machine
// does not turn scheduling delays into acknowledgement misses.
inline FrameWriter::Config simConfig() {
    FrameWriter::Config config;
    config.ackTimeout = 0.05;
    return config;
}

class SimDevice {
public:
    explicit SimDevice(KeypadSim::Options options = {}, bool plugged = true,
                       KeypadDevice::Timing timing = fastTiming(), FrameWriter::Config config = simConfig(),
                       bool comesBackAfterReset = true) {
        sim = std::make_shared<KeypadSim>(options);
        source = std::make_shared<SimHIDSource>(sim, plugged);
        transport = std::make_shared<HIDRawTransport>(source, nullptr);
        scheduler = std::make_shared<FastScheduler>();
        usb = std::make_shared<SimUSBReenumerator>(source, 0.05, comesBackAfterReset);
        KeypadDevice::Parts parts;
        parts.transport = transport;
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

    bool seized(double seconds = 10) {
        return waitFor([&] { return device->state().isSeized(); }, seconds);
    }
    // Waits for the n-th completed takeover since the device was made.
    bool seizedTimes(int n, double seconds = 10) {
        return waitFor([&] { return logs.countExact("seized") >= n && device->state().isSeized(); }, seconds);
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
