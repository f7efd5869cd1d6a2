#pragma once
// The real keypad device with its seize and release calls counted.
#include <atomic>
#include <memory>

#include "VazadarDevice/Keypad/KeypadDevice.hpp"

namespace vazadar::testing {

class CountingDevice final : public KeypadDeviceDiagnostics {
public:
    explicit CountingDevice(std::shared_ptr<KeypadDevice> device) : device_(std::move(device)) {}

    TakeoverState state() override { return device_->state(); }
    DeviceStats stats() override { return device_->stats(); }
    std::optional<std::vector<std::optional<int64_t>>> presentedHashes() override { return device_->presentedHashes(); }
    uint64_t continuity() override { return device_->continuity(); }
    std::optional<DeviceIdentity> identity() override { return device_->identity(); }
    void start() override { device_->start(); }
    void stop() override { device_->stop(); }
    void seize() override {
        ++seizes;
        device_->seize();
    }
    void release() override {
        ++releases;
        device_->release();
    }
    SubmitResult submit(const KeyImage& image) override { return device_->submit(image); }
    SubmitReport submitImages(const std::vector<KeyImage>& images) override { return device_->submitImages(images); }
    void setBrightness(double fraction) override {
        ++brightnessCalls;
        device_->setBrightness(fraction);
    }
    void setOnInput(std::function<void(const KeypadInputEvent&)> handler) override { device_->setOnInput(std::move(handler)); }
    void setOnStateChange(std::function<void(const TakeoverState&)> handler) override {
        device_->setOnStateChange(std::move(handler));
    }
    KeypadDiagnosticsSnapshot diagnostics() override { return device_->diagnostics(); }
    void setLogHandler(std::function<void(const std::string&)> handler) override {
        device_->setLogHandler(std::move(handler));
    }
    std::optional<KeypadBrightnessReading> readBrightness() override { return device_->readBrightness(); }
    void emergencyRelease() override { device_->emergencyRelease(); }

    std::atomic<int> seizes{0};
    std::atomic<int> releases{0};
    std::atomic<int> brightnessCalls{0};

private:
    std::shared_ptr<KeypadDevice> device_;
};

}  // namespace vazadar::testing
