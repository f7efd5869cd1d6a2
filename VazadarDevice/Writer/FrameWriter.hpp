#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarDevice/Writer/AckStatus.hpp"
#include "VazadarDevice/Writer/AckTracker.hpp"
#include "VazadarDevice/Writer/DeferredCallouts.hpp"
#include "VazadarDevice/Writer/DeviceClock.hpp"
#include "VazadarContracts/Device/DeviceStats.hpp"
#include "VazadarDevice/Transport/HIDPPClient.hpp"
#include "VazadarContracts/Pad/KeyImage.hpp"
#include "VazadarDevice/Keypad/RepeatedLogThrottle.hpp"
#include "VazadarContracts/Device/SubmitResult.hpp"
#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar {

struct WriterCounters {
    uint64_t committedFrames = 0;
    uint64_t supersededImages = 0;
    uint64_t rejectedImages = 0;
    uint64_t retries = 0;
    uint64_t ackTimeouts = 0;
    uint64_t invalidImages = 0;
    uint64_t imageValidations = 0;
    uint64_t imageValidationCacheHits = 0;
    uint64_t realigns = 0;
    uint64_t writeErrors = 0;
    uint64_t imagesSent = 0;
    // Acknowledgements the writer found by reading input itself after its wait ran out.
    uint64_t acksReadByWriter = 0;
    // Ack waits that woke too late to judge the keypad and were given a fresh window.
    uint64_t lateAckWakes = 0;
    std::optional<double> lastAckLatency;
    bool operator==(const WriterCounters&) const = default;
};

enum class HandoverWriteResult { notStarted = 0, incomplete = 1, complete = 2 };

class WriterThread;

// Puts key images on the keypad: keeps the newest image per key, sends them in paced
// frames as acknowledged image reports, recovers from busy and missing acknowledgements.
class FrameWriter {
public:
    // Every duration is a std::chrono::nanoseconds, the driver clock's unit.
    struct Config {
        int maximumJPEGBytes = static_cast<int>(KeypadGeometry::maxJPEGBytes);
        int maxReportsPerKeyPerSecond = 30;
        int maxReportsPerSecond = 270;
        std::chrono::nanoseconds minCommitInterval = std::chrono::milliseconds(32);
        // How long one image's acknowledgement is awaited before it counts as missed.
        std::chrono::nanoseconds ackTimeout = std::chrono::milliseconds(5);
        // A wait that wakes more than this past its deadline was not scheduled in time: the
        // keypad gets a fresh window, up to lateWakeAllowance past the first deadline.
        std::chrono::nanoseconds lateWakeSlack = std::chrono::milliseconds(1);
        std::chrono::nanoseconds lateWakeAllowance = std::chrono::milliseconds(200);
        std::chrono::nanoseconds busyRetryDelay = std::chrono::microseconds(1500);
        int maxRetriesPerImage = 10;
        int maxConsecutiveWriteFailures = 10;
        int maxConsecutiveAckMisses = 3;
        int maxConsecutiveBusyResponses = 22;
        std::chrono::nanoseconds refreshInterval = std::chrono::seconds(2);
        std::chrono::nanoseconds ownershipSettleInterval = std::chrono::seconds(3);
        std::chrono::nanoseconds ackQuietInterval = std::chrono::milliseconds(100);
        // The longest drain() waits for acknowledgements of images already sent.
        std::chrono::nanoseconds drainAckWait = std::chrono::milliseconds(500);
    };
    struct ValidatedImage {
        uint64_t generation = 0;
        std::vector<uint8_t> jpeg;
    };
    struct PendingAck {
        KeyImage image;
        uint64_t firstAck = 0;
        int packetCount = 1;
        AckStatus expectedStatus = AckStatus::committed();
    };
    struct SendOutcome {
        enum class Kind { ack, timeout, writeFailed, interrupted };
        Kind kind = Kind::interrupted;
        AckStatus status;
        uint64_t time = 0;
        PendingAck pending;
        TransportError error;
    };
    using RefusedImage = RefusedKeyImage;
    using SubmitReport = vazadar::SubmitReport;

    using Write = std::function<std::expected<void, TransportError>(const std::vector<uint8_t>&)>;
    using Validate = std::function<std::optional<std::string>(const KeyImage&, int)>;

    FrameWriter(Write write, std::shared_ptr<HIDOutputGate> gate, Validate validate, std::shared_ptr<DeviceClock> clock,
                Config config);

    static std::optional<std::string> validateKeyImage(const KeyImage& image, int maximumJPEGBytes);

    void begin();
    SubmitReport submit(const std::vector<KeyImage>& images);
    void redrawAll();
    void noteDisplayOwnershipChange();
    bool runCycle();
    HandoverWriteResult writeHandover(const std::vector<KeyImage>& images, uint64_t deadline);
    bool drain(uint64_t deadline);
    std::optional<std::pair<AckStatus, uint64_t>> awaitAck(const PendingAck& pending, double within);

    DeviceStats stats(uint64_t now);
    std::optional<double> ackLatencyMedian();

    // Reads and writes under the writer's lock.
    bool isEnabled();
    bool presentationReliable();
    std::optional<std::vector<std::optional<int64_t>>> presentedHashesIfTrusted();
    std::vector<std::optional<int64_t>> presentedHashes();
    uint64_t continuity();
    bool busyStall();
    WriterCounters counters();
    void setFPS(int fps);
    int fps();
    // After an acknowledgement: a pending settle waits until they have been quiet.
    void extendResyncForAck(uint64_t now);

    AckTracker& acks() { return acks_; }
    const Config& config() const { return config_; }

    std::function<void(const std::string&)> log;
    std::function<void()> onWork;
    std::function<void(const TransportError&)> onWriteError;
    std::function<void()> onWriterStalled;
    // Delivers input reports that have arrived but not been read yet, on the calling thread
    // (set before begin()).
    std::function<void()> readPendingInput;

private:
    friend class WriterThread;
    using Slots = std::array<std::optional<KeyImage>, 9>;
    using Hashes = std::array<std::optional<int64_t>, 9>;

    // Holds the cycle lock; log lines and callbacks of the holding thread run once it lets go.
    class CycleHold {
    public:
        explicit CycleHold(FrameWriter& writer);
        // Gives up at the deadline (held() false).
        CycleHold(FrameWriter& writer, uint64_t deadline);
        ~CycleHold();
        CycleHold(const CycleHold&) = delete;
        CycleHold& operator=(const CycleHold&) = delete;
        bool held() const { return held_; }

    private:
        FrameWriter& writer_;
        bool held_ = false;
    };

    void emitLog(const std::string& line);
    // Ends every acknowledgement wait in progress (they return nothing).
    void interruptAckWaits();
    uint64_t ackWaitEpoch();
    std::optional<std::pair<AckStatus, uint64_t>> awaitAckUnlessInterrupted(const PendingAck& pending, double within,
                                                                            uint64_t epoch);
    // With acks_.mutex() held: the pending image's acknowledgement, once complete and well formed.
    std::optional<std::pair<AckStatus, uint64_t>> completedAckLocked(const PendingAck& pending);
    bool validate(const KeyImage& image, uint64_t generation, std::optional<std::string>& reason);
    void queueLocked(const KeyImage& image, bool countSuperseded);
    void requeue(const KeyImage& image);
    void refreshIfDueLocked(uint64_t now);
    bool settleLocked(uint64_t now);
    SendOutcome sendPaced(const KeyImage& image, bool hold, std::optional<uint64_t> deadline);
    bool reserveReports(int key, size_t count, std::optional<uint64_t> deadline);
    SendOutcome sendImage(const KeyImage& image, bool hold, std::optional<uint64_t> deadline);
    bool resolvePendingAck();
    bool noteBusy(int key);
    void stopForRecovery(const std::string& reason);
    void recordAckLatencyLocked(double seconds);

    // The steps of runCycle.
    enum class BusyRetry { retry, deferred, stop };
    // Enabled, with images, acknowledgements or a settle waiting.
    bool hasCycleWork();
    // False while a display ownership change has not settled yet.
    bool settleDisplayOwnership();
    // Sleeps until the next frame slot and books the one after it.
    void waitForCycleSlot();
    // Lines the sent packet count up with the acknowledgements; false when it stopped for recovery.
    bool reconcileAckCount();
    std::vector<KeyImage> takeBatch();
    void requeueFrom(const std::vector<KeyImage>& batch, size_t from);
    // Sends batch[j], retrying while the keypad is busy; false ends the cycle.
    bool writeBatchImage(std::vector<KeyImage>& batch, size_t j);
    BusyRetry retryAfterBusy(KeyImage& image, int& tries);
    void recordAck(const KeyImage& image, const SendOutcome& outcome, uint64_t epoch, uint64_t start, bool lastPosition);
    void handleAckTimeout(const std::vector<KeyImage>& batch, size_t j, const SendOutcome& outcome, uint64_t start);
    void handleWriteFailure(int key, const TransportError& error);

    Write write_;
    std::shared_ptr<HIDOutputGate> gate_;
    Validate validateImage_;
    std::mutex validationLock_;
    std::array<std::optional<ValidatedImage>, 9> validatedImages_;
    std::shared_ptr<DeviceClock> clock_;
    AckTracker acks_;
    // Under acks_.mutex(): moved on by interruptAckWaits().
    uint64_t ackWaitEpoch_ = 0;
    Config config_;

    std::mutex lock_;
    Slots mailbox_;
    std::vector<int> order_;
    Slots desiredImages_;
    std::optional<uint64_t> nextRefreshAt_;
    std::optional<uint64_t> resyncAfter_;
    uint64_t transferGeneration_ = 0;
    Slots lastSent_;
    Hashes stagedHashes_;
    Hashes presentedHashes_;
    uint64_t presentationEpoch_ = 0;
    bool presentationReliable_ = true;
    uint64_t continuity_ = 0;
    bool enabled_ = false;
    bool busyStall_ = false;
    bool handoverActive_ = false;
    int fps_ = 30;
    WriterCounters counters_;
    std::vector<uint64_t> commitTimes_;
    std::vector<double> latencies_;
    std::unique_ptr<RepeatedLogThrottle> droppedImageThrottle_;
    std::unique_ptr<RepeatedLogThrottle> writeErrorThrottle_;
    std::unique_ptr<RepeatedLogThrottle> ackTimeoutThrottle_;
    std::unique_ptr<RepeatedLogThrottle> busyDeferredThrottle_;
    std::unique_ptr<RepeatedLogThrottle> unexpectedAckThrottle_;
    std::vector<PendingAck> pendingAcks_;

    TimedLock cycleLock_;
    DeferredCallouts callouts_;
    std::array<std::vector<uint64_t>, 9> reportTimesByKey_;
    std::vector<uint64_t> reportTimes_;
    static constexpr uint64_t reportWindow_ = 999'999'990;
    uint64_t sentPackets_ = 0;
    uint64_t nextCycleAt_ = 0;
    std::optional<uint64_t> lastCommitAt_;
    int consecutiveWriteFailures_ = 0;
    int consecutiveAckMisses_ = 0;
    std::array<int, 9> consecutiveBusy_{};
};

}  // namespace vazadar
