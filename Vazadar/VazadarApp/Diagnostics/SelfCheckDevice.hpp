#pragma once
// An inert keypad for the release self-check: disconnected, takes no images, never calls back.
#include <functional>
#include <optional>
#include <string>

#include "VazadarDevice/Keypad/KeypadDeviceDiagnostics.hpp"

namespace vazadar {

class SelfCheckDevice final : public KeypadDeviceDiagnostics {
public:
    TakeoverState state() override { return state_; }
    DeviceStats stats() override { return stats_; }
    std::optional<std::vector<std::optional<int64_t>>> presentedHashes() override { return std::nullopt; }
    uint64_t continuity() override { return 0; }
    std::optional<DeviceIdentity> identity() override { return std::nullopt; }
    void start() override {}
    void stop() override {}
    void seize() override {}
    void release() override {}
    SubmitResult submit(const KeyImage&) override { return SubmitResult::notReady; }
    SubmitReport submitImages(const std::vector<KeyImage>&) override { return SubmitReport{}; }
    void setBrightness(double) override {}
    void setOnInput(std::function<void(const KeypadInputEvent&)> handler) override { onInput_ = std::move(handler); }
    void setOnStateChange(std::function<void(const TakeoverState&)> handler) override {
        onStateChange_ = std::move(handler);
    }
    KeypadDiagnosticsSnapshot diagnostics() override { return diagnostics_; }
    void setLogHandler(std::function<void(const std::string&)> handler) override { logHandler_ = std::move(handler); }
    std::optional<KeypadBrightnessReading> readBrightness() override { return std::nullopt; }
    void emergencyRelease() override {}

private:
    TakeoverState state_ = TakeoverState::disconnected();
    DeviceStats stats_{};
    KeypadDiagnosticsSnapshot diagnostics_{};
    std::function<void(const std::string&)> logHandler_;
    std::function<void(const KeypadInputEvent&)> onInput_;
    std::function<void(const TakeoverState&)> onStateChange_;
};

}  // namespace vazadar
