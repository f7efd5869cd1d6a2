#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarDevice/Writer/DeviceClock.hpp"
#include "VazadarDevice/Writer/FrameWriter.hpp"
#include "VazadarDevice/Transport/HIDPPClient.hpp"
#include "VazadarDevice/Keypad/KeypadDeviceDiagnostics.hpp"
#include "VazadarDevice/Keypad/KeypadInputAvailability.hpp"
#include "VazadarDevice/Keypad/KeypadInputReport.hpp"
#include "VazadarDevice/Keypad/KeypadRelease.hpp"
#include "VazadarDevice/Keypad/KeypadWorkClaim.hpp"
#include "VazadarDevice/Transport/KeypadTransport.hpp"
#include "VazadarDevice/Transport/DeviceRecoveryScheduling.hpp"
#include "VazadarDevice/Transport/KeypadUSBReenumerating.hpp"
#include "VazadarDevice/Keypad/PressTracker.hpp"
#include "VazadarDevice/Keypad/RepeatedLogThrottle.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarDevice/Writer/WriterThread.hpp"

namespace vazadar {

// The one object through which the application drives the keypad: takes it over from
// Logitech's software, feeds it key images, turns its reports into key events, keeps it
// alive, recovers from stalls and re-enumeration, and hands it back with its settings
// restored.
class KeypadDevice final : public KeypadDeviceDiagnostics,
                           public KeypadInputAvailability,
                           public std::enable_shared_from_this<KeypadDevice> {
public:
    enum class BusyRecovery { none, reopened, waitingForUSB, usbReopened, retrying };

    // Every interval and time-out in seconds.
    struct Timing {
        double keepAliveInterval = 1.0;
        // The periodic keep-alive and the one resent when the keypad says it expired.
        double keepAliveRequestTimeout = 0.5;
        double connectionSettleInterval = 10.0;
        double connectionQuietInterval = 2.0;
        double initialProbeInterval = 1.0;
        double requestTimeout = 1.0;
        double releaseRequestTimeout = 0.2;
        double releaseBudget = 0.9;
        // The hand-back frame's share of a release.
        double handoverBudget = 0.15;
        // Acknowledgements of images in flight when the keypad leaves.
        double removalDrainBudget = 0.5;
        double emergencyBudget = 0.8;
        double emergencyRequestTimeout = 0.15;
        // How long an emergency release waits for a step or teardown on another thread.
        double emergencyLockWait = 0.6;
        // How long release() waits beyond the release budget for the lifecycle queue.
        double releaseWaitMargin = 0.6;
        double retryBaseDelay = 2.0;
        double retryMaxDelay = 60.0;
        int maxAutoRetries = 6;
        double usbArrivalTimeout = 5.0;
    };

    // Reads the "targetFPS" setting; nullopt when missing or not an integer.
    using FrameRateSetting = std::function<std::optional<int64_t>()>;

    struct Parts {
        std::shared_ptr<KeypadTransport> transport;
        std::shared_ptr<DeviceClock> clock;
        FrameRateSetting defaults;
        Timing timing;
        std::shared_ptr<KeypadUSBReenumerating> usbRecovery;
        std::shared_ptr<DeviceRecoveryScheduling> recoveryScheduler;
        FrameWriter::Config writerConfig;
        bool startWriter = true;
        // Where log lines go besides the log handler; null: the system log.
        std::function<void(const std::string&)> systemLog;
    };

    static std::shared_ptr<KeypadDevice> create(Parts parts);
    ~KeypadDevice() override;

    // KeypadDeviceControlling
    TakeoverState state() override;
    DeviceStats stats() override;
    std::optional<std::vector<std::optional<int64_t>>> presentedHashes() override;
    uint64_t continuity() override;
    std::optional<DeviceIdentity> identity() override;
    void start() override;
    void stop() override;
    void seize() override;
    void release() override;
    SubmitResult submit(const KeyImage& image) override;
    SubmitReport submitImages(const std::vector<KeyImage>& images) override;
    void setBrightness(double fraction) override;
    void setOnInput(std::function<void(const KeypadInputEvent&)> handler) override;
    void setOnStateChange(std::function<void(const TakeoverState&)> handler) override;

    // KeypadDeviceDiagnostics
    KeypadDiagnosticsSnapshot diagnostics() override;
    void setLogHandler(std::function<void(const std::string&)> handler) override;
    std::optional<KeypadBrightnessReading> readBrightness() override;
    void emergencyRelease() override;

    // KeypadInputAvailability
    void setOnInputUnavailable(std::function<void()> handler) override;

    BusyRecovery busyRecovery();
    const std::shared_ptr<FrameWriter>& writer() const { return writer_; }
    const std::shared_ptr<HIDPPClient>& hidpp() const { return hidpp_; }

private:
    friend class KeypadRelease;
    friend class KeypadDeviceTestAccess;

    explicit KeypadDevice(Parts parts);
    void wire();

    void log(const std::string& line);
    void setState(const TakeoverState& state);
    void runOnLifecycle(std::function<void(KeypadDevice&)> work);

    // Takeover.
    void handleArrival(const DeviceIdentity& identity, bool initial);
    void takeOver();
    bool step(const std::function<std::optional<std::string>()>& body);
    std::optional<std::string> lookUpFeature(uint16_t id, uint64_t generation, std::map<uint16_t, uint8_t>& features);
    std::optional<std::string> stepFailure(const std::string& label, const HIDPPError& error);
    std::optional<std::string> divertPageButton(uint16_t control, uint8_t index, uint64_t generation);

    // Keep-alive, input and brightness.
    std::optional<std::string> storeIndicesAndStartKeepAlive(const std::map<uint16_t, uint8_t>& features, uint64_t generation);
    std::optional<std::string> sendKeepAlive(int retries, std::optional<uint64_t> generation, double timeout);
    void startKeepAliveTimer();
    void applyFrameRateSetting();
    void handleInputReport(const std::vector<uint8_t>& report);
    void deliverPresses(const std::function<std::vector<KeypadInputEvent>(PressTracker&)>& update);
    void handleKeepAliveExpired();
    void noteSettleActivity(bool displayStatus);
    std::optional<std::string> snapshotBrightness(uint8_t index, uint64_t generation);
    std::optional<std::string> writeBrightness(double fraction, std::optional<uint64_t> generation);
    double secondsLeft(uint64_t deadline);

    std::shared_ptr<KeypadTransport> transport_;
    std::shared_ptr<HIDOutputGate> outputGate_;
    std::shared_ptr<DeviceClock> clock_;
    std::shared_ptr<KeypadUSBReenumerating> usbRecovery_;
    std::shared_ptr<DeviceRecoveryScheduling> recoveryScheduler_;
    FrameRateSetting defaults_;
    Timing timing_;
    std::function<void(const std::string&)> systemLog_;
    std::shared_ptr<HIDPPClient> hidpp_;
    std::shared_ptr<FrameWriter> writer_;
    std::unique_ptr<WriterThread> writerThread_;
    bool startWriter_;
    std::unique_ptr<SerialQueue> lifecycle_;
    std::unique_ptr<SerialQueue> keepAliveQueue_;
    // Takeover steps and teardowns; never held while waiting on anything.
    KeypadWorkClaim work_;
    std::unique_ptr<RepeatedLogThrottle> writeErrorThrottle_;
    // Hand-back and recovery.
    std::unique_ptr<KeypadRelease> release_;

    std::mutex lock_;
    TakeoverState state_ = TakeoverState::disconnected();
    bool desiredSeized_ = false;
    bool cancelTakeover_ = false;
    int retryAttempts_ = 0;
    BusyRecovery busyRecovery_ = BusyRecovery::none;
    int imageRecoveryRetryStage_ = 0;
    bool usbAttachPending_ = false;
    std::optional<uint64_t> connectedAt_;
    bool waitingForSettle_ = false;
    bool initialEnumeration_ = false;
    uint64_t settleSchedule_ = 0;
    uint64_t ownershipSettleUntil_ = 0;
    uint64_t retryToken_ = 0;
    InputIndices indices_;
    std::optional<uint8_t> brightnessIndex_;
    std::optional<std::pair<uint16_t, uint16_t>> brightnessRange_;  // (min, max)
    std::optional<uint16_t> originalBrightness_;
    bool brightnessChanged_ = false;
    std::optional<double> desiredBrightness_;
    std::map<uint16_t, std::vector<uint8_t>> reprogSnapshot_;
    std::shared_ptr<QueueTimer> keepAliveTimer_;
    PressTracker press_;
    std::function<void(const KeypadInputEvent&)> onInput_;
    std::function<void()> onInputUnavailable_;
    std::function<void(const TakeoverState&)> onStateChange_;
    std::function<void(const std::string&)> logHandler_;
    KeypadDiagnosticsSnapshot diag_;
};

}  // namespace vazadar
