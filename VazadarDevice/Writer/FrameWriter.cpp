#include "VazadarDevice/Writer/FrameWriter.hpp"

#include <algorithm>
#include <thread>

#include <fmt/format.h>

#include "VazadarDevice/Writer/ImageReports.hpp"
#include "VazadarDevice/Writer/SubmittedKeyImageValidation.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"

namespace vazadar {

namespace {
bool validKey(int64_t index) { return index >= 0 && index <= 8; }
}  // namespace

FrameWriter::FrameWriter(Write write, std::shared_ptr<HIDOutputGate> gate, Validate validate,
                         std::shared_ptr<DeviceClock> clock, Config config)
    : write_(std::move(write)),
      gate_(std::move(gate)),
      validateImage_(std::move(validate)),
      clock_(std::move(clock)),
      config_(config) {
    auto emit = [this](const std::string& line) { emitLog(line); };
    droppedImageThrottle_ = std::make_unique<RepeatedLogThrottle>("dropped image", emit);
    writeErrorThrottle_ = std::make_unique<RepeatedLogThrottle>("image write failed", emit);
    ackTimeoutThrottle_ = std::make_unique<RepeatedLogThrottle>("ack timeout", emit);
    busyDeferredThrottle_ = std::make_unique<RepeatedLogThrottle>("key busy", emit);
    unexpectedAckThrottle_ = std::make_unique<RepeatedLogThrottle>("unexpected ack", emit);
}

FrameWriter::CycleHold::CycleHold(FrameWriter& writer) : writer_(writer), held_(true) {
    writer_.cycleLock_.lock();
    writer_.callouts_.hold();
}

FrameWriter::CycleHold::CycleHold(FrameWriter& writer, uint64_t deadline) : writer_(writer) {
    held_ = writer_.cycleLock_.try_lock_until(SystemClock::timePoint(deadline));
    if (held_) writer_.callouts_.hold();
}

FrameWriter::CycleHold::~CycleHold() {
    if (!held_) return;
    auto queued = writer_.callouts_.letGo();
    writer_.cycleLock_.unlock();
    for (auto& work : queued) work();
}

void FrameWriter::emitLog(const std::string& line) {
    callouts_.call([this, line] {
        if (log) log(line);
    });
}

std::optional<std::string> FrameWriter::validateKeyImage(const KeyImage& image, int maximumJPEGBytes) {
    if (!validKey(image.index)) return fmt::format("key index {} out of range", image.index);
    if (image.jpeg.empty()) return fmt::format("key {}: empty JPEG", image.index);
    size_t limit = static_cast<size_t>(std::clamp(maximumJPEGBytes, 0, 61335));
    if (image.jpeg.size() > limit) return fmt::format("key {}: JPEG {} B > {} B", image.index, image.jpeg.size(), limit);
    if (auto reason = SubmittedKeyImageValidation::structureError(image.jpeg))
        return fmt::format("key {}: {}", image.index, *reason);
    return std::nullopt;
}

// Returns true when answered from the cache.
bool FrameWriter::validate(const KeyImage& image, uint64_t generation, std::optional<std::string>& reason) {
    std::lock_guard guard(validationLock_);
    if (validKey(image.index)) {
        const auto& cached = validatedImages_[static_cast<size_t>(image.index)];
        if (cached && cached->generation == generation && cached->jpeg == image.jpeg) {
            reason.reset();
            return true;
        }
    }
    reason = validateImage_ ? validateImage_(image, config_.maximumJPEGBytes)
                            : validateKeyImage(image, config_.maximumJPEGBytes);
    if (!reason && validKey(image.index))
        validatedImages_[static_cast<size_t>(image.index)] = ValidatedImage{generation, image.jpeg};
    return false;
}

void FrameWriter::queueLocked(const KeyImage& image, bool countSuperseded) {
    auto key = static_cast<size_t>(image.index);
    if (mailbox_[key]) {
        if (countSuperseded) ++counters_.supersededImages;
    } else {
        order_.push_back(static_cast<int>(key));
    }
    mailbox_[key] = image;
}

void FrameWriter::requeue(const KeyImage& image) {
    std::lock_guard guard(lock_);
    if (!enabled_ || !validKey(image.index)) return;
    auto key = static_cast<size_t>(image.index);
    if (mailbox_[key]) return;
    mailbox_[key] = image;
    order_.push_back(static_cast<int>(key));
}

void FrameWriter::begin() {
    CycleHold cycle(*this);
    {
        std::lock_guard guard(lock_);
        mailbox_ = {};
        lastSent_ = {};
        desiredImages_ = {};
        order_.clear();
        resyncAfter_.reset();
        nextRefreshAt_.reset();
        ++transferGeneration_;
        stagedHashes_ = {};
        presentedHashes_ = {};
        ++presentationEpoch_;
        presentationReliable_ = true;
        ++continuity_;
        counters_ = {};
        commitTimes_.clear();
        latencies_.clear();
        pendingAcks_.clear();
        enabled_ = true;
        busyStall_ = false;
    }
    sentPackets_ = acks_.received();
    nextCycleAt_ = 0;
    lastCommitAt_.reset();
    consecutiveWriteFailures_ = 0;
    consecutiveAckMisses_ = 0;
    consecutiveBusy_ = {};
    droppedImageThrottle_->flush();
    writeErrorThrottle_->flush();
    ackTimeoutThrottle_->flush();
    busyDeferredThrottle_->flush();
    unexpectedAckThrottle_->flush();
}

FrameWriter::SubmitReport FrameWriter::submit(const std::vector<KeyImage>& images) {
    uint64_t generation;
    {
        std::lock_guard guard(lock_);
        if (!enabled_) return {};
        generation = transferGeneration_;
    }
    std::vector<std::optional<std::string>> reasons(images.size());
    std::vector<bool> cacheHits(images.size());
    for (size_t i = 0; i < images.size(); ++i) cacheHits[i] = validate(images[i], generation, reasons[i]);

    SubmitReport report;
    bool queued = false;
    {
        std::lock_guard guard(lock_);
        for (bool hit : cacheHits) ++(hit ? counters_.imageValidationCacheHits : counters_.imageValidations);
        if (!enabled_ || transferGeneration_ != generation) return {};
        for (size_t i = 0; i < images.size(); ++i) {
            if (reasons[i]) {
                ++counters_.invalidImages;
                report.refused.push_back({images[i].index, *reasons[i]});
                continue;
            }
            queueLocked(images[i], true);
            desiredImages_[static_cast<size_t>(images[i].index)] = images[i];
            if (!nextRefreshAt_) nextRefreshAt_ = satAdd(clock_->now(), nanosOf(config_.refreshInterval));
            queued = true;
        }
    }
    if (report.refused.empty() && queued) {
        droppedImageThrottle_->flush();
    } else {
        for (const auto& refused : report.refused)
            droppedImageThrottle_->record(refused.reason, "dropped image: " + refused.reason);
    }
    if (queued && onWork) onWork();
    // A submission in which every image was refused took nothing: it must not read as accepted.
    report.result = queued ? SubmitResult::accepted : SubmitResult::notReady;
    return report;
}

void FrameWriter::redrawAll() {
    bool queued = false;
    {
        std::lock_guard guard(lock_);
        if (!enabled_) return;
        ++presentationEpoch_;
        ++continuity_;
        stagedHashes_ = {};
        presentedHashes_ = {};
        for (size_t k = 0; k < 9; ++k) {
            if (!mailbox_[k] && lastSent_[k]) {
                queueLocked(*lastSent_[k], false);
                queued = true;
            }
        }
    }
    if (queued && onWork) onWork();
}

void FrameWriter::noteDisplayOwnershipChange() {
    std::lock_guard guard(lock_);
    if (!enabled_ && !handoverActive_) return;
    ++presentationEpoch_;
    presentationReliable_ = false;
    ++continuity_;
    resyncAfter_ = satAdd(clock_->now(), nanosOf(config_.ownershipSettleInterval));
    ++transferGeneration_;
}

void FrameWriter::extendResyncForAck(uint64_t now) {
    std::lock_guard guard(lock_);
    if (resyncAfter_) resyncAfter_ = std::max(*resyncAfter_, satAdd(now, nanosOf(config_.ackQuietInterval)));
}

void FrameWriter::refreshIfDueLocked(uint64_t now) {
    if (!nextRefreshAt_ || now < *nextRefreshAt_ || !pendingAcks_.empty() || resyncAfter_) return;
    for (size_t k = 0; k < 9; ++k)
        if (!mailbox_[k] && lastSent_[k]) queueLocked(*lastSent_[k], false);
    nextRefreshAt_ = satAdd(now, nanosOf(config_.refreshInterval));
}

bool FrameWriter::settleLocked(uint64_t now) {
    if (!enabled_ || !resyncAfter_ || now < *resyncAfter_) return false;
    resyncAfter_.reset();
    nextRefreshAt_ = satAdd(now, nanosOf(config_.refreshInterval));
    pendingAcks_.clear();
    stagedHashes_ = {};
    presentedHashes_ = {};
    presentationReliable_ = true;
    ++continuity_;
    for (size_t k = 0; k < 9; ++k) {
        if (!desiredImages_[k]) continue;
        if (!mailbox_[k]) order_.push_back(static_cast<int>(k));
        mailbox_[k] = desiredImages_[k];
    }
    return true;
}

void FrameWriter::stopForRecovery(const std::string& reason) {
    bool disabledNow = false;
    {
        std::lock_guard guard(lock_);
        if (enabled_) {
            busyStall_ = reason.find("busy recovery limit reached") != std::string::npos;
            enabled_ = false;
            presentationReliable_ = false;
            ++continuity_;
            mailbox_ = {};
            order_.clear();
            pendingAcks_.clear();
            disabledNow = true;
        }
    }
    if (!disabledNow) return;
    emitLog("writer stopped: " + reason + "; closing/reopening keypad required");
    callouts_.call([this] {
        if (onWriterStalled) onWriterStalled();
    });
}

bool FrameWriter::noteBusy(int key) {
    int count;
    {
        std::lock_guard guard(lock_);
        ++counters_.rejectedImages;
    }
    count = ++consecutiveBusy_[static_cast<size_t>(key)];
    if (count >= config_.maxConsecutiveBusyResponses) {
        stopForRecovery(fmt::format("key {}: busy recovery limit reached", key));
        return false;
    }
    return true;
}

void FrameWriter::recordAckLatencyLocked(double seconds) {
    counters_.lastAckLatency = seconds;
    latencies_.push_back(seconds);
    if (latencies_.size() > 256) latencies_.erase(latencies_.begin(), latencies_.end() - 256);
}

std::optional<std::pair<AckStatus, uint64_t>> FrameWriter::awaitAck(const PendingAck& pending, double within) {
    return awaitAckUnlessInterrupted(pending, within, ackWaitEpoch());
}

void FrameWriter::interruptAckWaits() {
    {
        std::lock_guard guard(acks_.mutex());
        ++ackWaitEpoch_;
    }
    acks_.condition().notify_all();
}

uint64_t FrameWriter::ackWaitEpoch() {
    std::lock_guard guard(acks_.mutex());
    return ackWaitEpoch_;
}

std::optional<std::pair<AckStatus, uint64_t>> FrameWriter::awaitAckUnlessInterrupted(const PendingAck& pending,
                                                                                     double within, uint64_t epoch) {
    const uint64_t last = pending.firstAck + static_cast<uint64_t>(std::max(pending.packetCount, 1)) - 1;
    const uint64_t window = nanosFromSeconds(within);
    uint64_t deadline = satAdd(clock_->now(), window);
    const uint64_t lateLimit = satAdd(deadline, nanosOf(config_.lateWakeAllowance));
    auto arrived = [&] { return acks_.receivedLocked() > last || ackWaitEpoch_ != epoch; };
    for (;;) {
        {
            std::unique_lock guard(acks_.mutex());
            const uint64_t remaining = satSub(deadline, clock_->now());
            acks_.condition().wait_until(guard, SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), remaining)),
                                         arrived);
            if (arrived()) return completedAckLocked(pending);
        }
        // The reader thread may not have run: what has arrived counts before a miss does.
        if (readPendingInput) readPendingInput();
        const uint64_t woke = clock_->now();
        std::optional<std::optional<std::pair<AckStatus, uint64_t>>> found;
        {
            std::lock_guard guard(acks_.mutex());
            if (arrived()) found = completedAckLocked(pending);
        }
        if (found) {
            if (*found) {
                std::lock_guard counters(lock_);
                ++counters_.acksReadByWriter;
            }
            return *found;
        }
        // A wake-up well past the deadline says this thread was not running, not that the keypad was silent.
        if (window == 0 || satSub(woke, deadline) <= nanosOf(config_.lateWakeSlack) || woke >= lateLimit)
            return std::nullopt;
        deadline = std::min(satAdd(woke, window), lateLimit);
        std::lock_guard counters(lock_);
        ++counters_.lateAckWakes;
    }
}

std::optional<std::pair<AckStatus, uint64_t>> FrameWriter::completedAckLocked(const PendingAck& pending) {
    const uint64_t last = pending.firstAck + static_cast<uint64_t>(std::max(pending.packetCount, 1)) - 1;
    const uint64_t received = acks_.receivedLocked();
    if (received <= last || received - last > AckTracker::capacity) return std::nullopt;
    auto lastEntry = acks_.entryLocked(last);
    if (!lastEntry) return std::nullopt;
    if (!(lastEntry->status == pending.expectedStatus) && lastEntry->status.kind != AckStatus::Kind::busy) return std::nullopt;
    for (int i = 0; i < pending.packetCount; ++i) {
        auto e = acks_.entryLocked(pending.firstAck + static_cast<uint64_t>(i));
        if (!e) return std::nullopt;
        if (e->sequence != static_cast<uint8_t>(i + 1)) return std::nullopt;
        if (i + 1 < pending.packetCount && e->status.kind != AckStatus::Kind::packetReceived) return std::nullopt;
    }
    return std::make_pair(lastEntry->status, lastEntry->time);
}

bool FrameWriter::reserveReports(int key, size_t count, std::optional<uint64_t> deadline) {
    const size_t keyLimit = static_cast<size_t>(std::max(config_.maxReportsPerKeyPerSecond, 15));
    const size_t allLimit = static_cast<size_t>(std::max(config_.maxReportsPerSecond, 15));
    auto& keyTimes = reportTimesByKey_[static_cast<size_t>(key)];
    for (;;) {
        {
            std::lock_guard guard(lock_);
            if ((!enabled_ && !handoverActive_) || resyncAfter_) return false;
        }
        const uint64_t now = clock_->now();
        auto expired = [&](uint64_t t) { return satSub(now, t) >= reportWindow_; };
        std::erase_if(keyTimes, expired);
        std::erase_if(reportTimes_, expired);
        const int64_t a = static_cast<int64_t>(keyTimes.size() + count) - static_cast<int64_t>(keyLimit);
        const int64_t b = static_cast<int64_t>(reportTimes_.size() + count) - static_cast<int64_t>(allLimit);
        if (a < 1 && b < 1) return true;
        uint64_t fits = 0;
        if (a >= 1) fits = std::max(fits, satAdd(keyTimes[static_cast<size_t>(a - 1)], reportWindow_));
        if (b >= 1) fits = std::max(fits, satAdd(reportTimes_[static_cast<size_t>(b - 1)], reportWindow_));
        if (deadline && satSub(fits, now) >= satSub(*deadline, now)) return false;
        clock_->sleep(fits);
    }
}

FrameWriter::SendOutcome FrameWriter::sendImage(const KeyImage& image, bool hold, std::optional<uint64_t> deadline) {
    SendOutcome outcome;
    if (deadline && clock_->now() >= *deadline) return outcome;
    {
        std::lock_guard guard(lock_);
        if ((!enabled_ && !handoverActive_) || resyncAfter_) return outcome;
    }
    const int key = static_cast<int>(image.index);
    auto reports = makeImageReports(image.jpeg, hold, keyFrame(key));
    const uint64_t sendTime = clock_->now();
    for (size_t i = 0; i < reports.size(); ++i) {
        reportTimesByKey_[static_cast<size_t>(key)].push_back(sendTime);
        reportTimes_.push_back(sendTime);
    }
    const uint64_t first = sentPackets_;
    const uint64_t ackEpoch = ackWaitEpoch();
    uint64_t generation;
    {
        std::lock_guard guard(lock_);
        generation = transferGeneration_;
    }
    for (const auto& report : reports) {
        auto written = write_(report);
        if (!written) {
            if (sentPackets_ != first) stopForRecovery("partial image write failed");
            outcome.kind = SendOutcome::Kind::writeFailed;
            outcome.error = written.error();
            return outcome;
        }
        ++sentPackets_;
    }
    consecutiveWriteFailures_ = 0;
    {
        std::lock_guard guard(lock_);
        ++counters_.imagesSent;
    }
    PendingAck pending{image, first, static_cast<int>(reports.size()), hold ? AckStatus::held() : AckStatus::committed()};
    double timeout = secondsOf(config_.ackTimeout);
    if (deadline) timeout = std::max(0.0, std::min(timeout, secondsFromNanos(satSub(*deadline, clock_->now()))));
    auto result = awaitAckUnlessInterrupted(pending, timeout, ackEpoch);
    if (!result && ackWaitEpoch() != ackEpoch) return outcome;
    {
        std::lock_guard guard(lock_);
        if (resyncAfter_ || transferGeneration_ != generation) return outcome;
    }
    if (!result) {
        outcome.kind = SendOutcome::Kind::timeout;
        outcome.pending = std::move(pending);
        return outcome;
    }
    outcome.kind = SendOutcome::Kind::ack;
    outcome.status = result->first;
    outcome.time = result->second;
    return outcome;
}

FrameWriter::SendOutcome FrameWriter::sendPaced(const KeyImage& image, bool hold, std::optional<uint64_t> deadline) {
    if (!reserveReports(static_cast<int>(image.index), imageReportCount(image.jpeg.size()), deadline)) return {};
    std::lock_guard gate(gate_->lock);
    return sendImage(image, hold, deadline);
}

bool FrameWriter::resolvePendingAck() {
    std::optional<PendingAck> pending;
    {
        std::lock_guard guard(lock_);
        if (pendingAcks_.empty()) return true;
        pending = pendingAcks_.front();
    }
    auto result = awaitAck(*pending, 0);
    const int key = static_cast<int>(pending->image.index);
    if (!result) {
        if (++consecutiveAckMisses_ >= config_.maxConsecutiveAckMisses)
            stopForRecovery(fmt::format("key {}: image ACK recovery limit reached", key));
        return false;
    }
    consecutiveAckMisses_ = 0;
    {
        std::lock_guard guard(lock_);
        pendingAcks_.clear();
        if (acks_.received() == sentPackets_) {
            ++presentationEpoch_;
            stagedHashes_ = {};
            presentedHashes_ = {};
            presentationReliable_ = true;
        }
    }
    if (result->first.kind == AckStatus::Kind::busy) {
        if (!noteBusy(key)) return false;
        requeue(pending->image);
    } else {
        consecutiveBusy_[static_cast<size_t>(key)] = 0;
        std::lock_guard guard(lock_);
        lastSent_[static_cast<size_t>(key)] = pending->image;
    }
    return true;
}

bool FrameWriter::runCycle() {
    CycleHold cycle(*this);
    if (!hasCycleWork()) return false;
    if (!settleDisplayOwnership()) return true;
    waitForCycleSlot();
    if (!resolvePendingAck()) return true;
    {
        std::lock_guard guard(lock_);
        if (order_.empty()) return false;
    }
    if (!reconcileAckCount()) return true;
    std::vector<KeyImage> batch = takeBatch();
    for (size_t j = 0; j < batch.size(); ++j) {
        {
            std::lock_guard guard(lock_);
            if (!enabled_) return true;
        }
        if (!writeBatchImage(batch, j)) return true;
    }
    return true;
}

bool FrameWriter::hasCycleWork() {
    std::lock_guard guard(lock_);
    if (!enabled_) return false;
    refreshIfDueLocked(clock_->now());
    return !order_.empty() || !pendingAcks_.empty() || resyncAfter_;
}

bool FrameWriter::settleDisplayOwnership() {
    {
        std::lock_guard guard(lock_);
        if (!resyncAfter_) return true;
        if (clock_->now() < *resyncAfter_) return false;
        if (!settleLocked(clock_->now())) return false;
    }
    sentPackets_ = acks_.received();
    consecutiveAckMisses_ = 0;
    consecutiveBusy_ = {};
    emitLog("display ownership settled: discarded old transfer expectations; redrawing all keys");
    return true;
}

void FrameWriter::waitForCycleSlot() {
    int fps;
    {
        std::lock_guard guard(lock_);
        fps = std::clamp(fps_, 1, 30);
    }
    const uint64_t period =
        std::max<uint64_t>(1'000'000'000ull / static_cast<uint64_t>(fps), nanosOf(config_.minCommitInterval));
    if (clock_->now() < nextCycleAt_) clock_->sleep(nextCycleAt_);
    const uint64_t t = clock_->now();
    const uint64_t p = nextCycleAt_;
    const uint64_t base = (p != 0 && satSub(t, p) < period) ? satAdd(p, period) : satAdd(t, period);
    nextCycleAt_ = std::max(base, satAdd(t, nanosOf(config_.minCommitInterval)));
}

bool FrameWriter::reconcileAckCount() {
    const uint64_t received = acks_.received();
    if (received < sentPackets_) {
        stopForRecovery("ACK deficit without a settled transfer");
        return false;
    }
    if (received > sentPackets_) {
        emitLog(fmt::format("ack counter realigned: sent {} packets, received {} acks", sentPackets_, received));
        std::lock_guard guard(lock_);
        ++counters_.realigns;
        presentationReliable_ = false;
        ++continuity_;
        sentPackets_ = received;
    }
    return true;
}

std::vector<KeyImage> FrameWriter::takeBatch() {
    std::vector<KeyImage> batch;
    std::lock_guard guard(lock_);
    for (int key : order_) batch.push_back(*mailbox_[static_cast<size_t>(key)]);
    mailbox_ = {};
    order_.clear();
    return batch;
}

void FrameWriter::requeueFrom(const std::vector<KeyImage>& batch, size_t from) {
    for (size_t i = from; i < batch.size(); ++i) requeue(batch[i]);
}

bool FrameWriter::writeBatchImage(std::vector<KeyImage>& batch, size_t j) {
    const bool lastPosition = j + 1 == batch.size();
    if (lastPosition && lastCommitAt_) clock_->sleep(satAdd(*lastCommitAt_, nanosOf(config_.minCommitInterval)));
    int tries = 0;
    uint64_t start = 0;
    for (;;) {
        start = clock_->now();
        KeyImage& image = batch[j];
        const int key = static_cast<int>(image.index);
        uint64_t epoch;
        {
            std::lock_guard guard(lock_);
            epoch = presentationEpoch_;
        }
        auto outcome = sendPaced(image, !lastPosition, std::nullopt);
        if (outcome.kind == SendOutcome::Kind::ack) {
            writeErrorThrottle_->flush();
            ackTimeoutThrottle_->flush();
            {
                std::lock_guard guard(lock_);
                recordAckLatencyLocked(secondsFromNanos(satSub(outcome.time, start)));
            }
            if (outcome.status.kind == AckStatus::Kind::busy) {
                const BusyRetry retry = retryAfterBusy(image, tries);
                if (retry == BusyRetry::stop) return false;
                if (retry == BusyRetry::deferred) break;
                continue;
            }
            recordAck(image, outcome, epoch, start, lastPosition);
            break;
        }
        if (outcome.kind == SendOutcome::Kind::timeout) {
            handleAckTimeout(batch, j, outcome, start);
            return false;
        }
        requeueFrom(batch, j);
        if (outcome.kind == SendOutcome::Kind::writeFailed) handleWriteFailure(key, outcome.error);
        return false;
    }
    if (lastPosition) lastCommitAt_ = start;
    return true;
}

FrameWriter::BusyRetry FrameWriter::retryAfterBusy(KeyImage& image, int& tries) {
    const int key = static_cast<int>(image.index);
    if (!noteBusy(key)) return BusyRetry::stop;
    ++tries;
    bool disabled;
    {
        std::lock_guard guard(lock_);
        disabled = !enabled_;
    }
    if (tries > config_.maxRetriesPerImage || disabled) {
        requeue(image);
        busyDeferredThrottle_->record(fmt::format("key:{}", key),
                                      fmt::format("key {} still busy after {} tries; deferred to next cycle", key, tries));
        return BusyRetry::deferred;
    }
    clock_->sleep(satAdd(clock_->now(), nanosOf(config_.busyRetryDelay)));
    std::lock_guard guard(lock_);
    auto& slot = mailbox_[static_cast<size_t>(key)];
    if (slot) {
        image = *slot;
        slot.reset();
        std::erase(order_, key);
    }
    ++counters_.retries;
    return BusyRetry::retry;
}

void FrameWriter::recordAck(const KeyImage& image, const SendOutcome& outcome, uint64_t epoch, uint64_t start,
                            bool lastPosition) {
    const int key = static_cast<int>(image.index);
    busyDeferredThrottle_->flush();
    consecutiveBusy_[static_cast<size_t>(key)] = 0;
    {
        std::lock_guard guard(lock_);
        lastSent_[static_cast<size_t>(key)] = image;
        const auto kind = outcome.status.kind;
        if (kind == AckStatus::Kind::committed && lastPosition) {
            if (presentationEpoch_ == epoch) {
                stagedHashes_[static_cast<size_t>(key)] = image.contentHash;
                presentedHashes_ = stagedHashes_;
            }
            ++counters_.committedFrames;
            commitTimes_.push_back(start);
            if (commitTimes_.size() > 64) commitTimes_.erase(commitTimes_.begin());
        } else if (kind == AckStatus::Kind::held && !lastPosition) {
            if (presentationEpoch_ == epoch) stagedHashes_[static_cast<size_t>(key)] = image.contentHash;
        } else {
            presentationReliable_ = false;
            ++continuity_;
        }
    }
    if (outcome.status.kind == AckStatus::Kind::unknown) {
        unexpectedAckThrottle_->record(
            fmt::format("key:{}|{}:{}", key, outcome.status.status, outcome.status.detail),
            fmt::format("key {}: unexpected ack status {:02X} {:02X}", key, outcome.status.status, outcome.status.detail));
    } else {
        unexpectedAckThrottle_->flush();
    }
}

void FrameWriter::handleAckTimeout(const std::vector<KeyImage>& batch, size_t j, const SendOutcome& outcome, uint64_t start) {
    const KeyImage& image = batch[j];
    const int key = static_cast<int>(image.index);
    {
        std::lock_guard guard(lock_);
        ++counters_.ackTimeouts;
        presentationReliable_ = false;
        pendingAcks_ = {outcome.pending};
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(config_.ackTimeout).count();
    ackTimeoutThrottle_->record(fmt::format("key:{}|{}", key, outcome.pending.packetCount),
                                fmt::format("no complete ack for key {} within {} ms (JPEG {} B, {} packets)", key, ms,
                                            image.jpeg.size(), outcome.pending.packetCount));
    consecutiveAckMisses_ = 1;
    requeueFrom(batch, j + 1);
    if (j + 1 == batch.size()) lastCommitAt_ = start;
    if (consecutiveAckMisses_ >= config_.maxConsecutiveAckMisses) stopForRecovery("image ACK recovery limit reached");
}

void FrameWriter::handleWriteFailure(int key, const TransportError& error) {
    {
        std::lock_guard guard(lock_);
        ++counters_.writeErrors;
        presentationReliable_ = false;
        ++continuity_;
    }
    const int failures = ++consecutiveWriteFailures_;
    writeErrorThrottle_->record(fmt::format("key:{}|{}", key, error.message),
                                fmt::format("image write failed on key {}: {}", key, error.message));
    callouts_.call([this, error] {
        if (onWriteError) onWriteError(error);
    });
    if (failures < config_.maxConsecutiveWriteFailures) return;
    bool disabledNow = false;
    {
        std::lock_guard guard(lock_);
        if (enabled_) {
            enabled_ = false;
            mailbox_ = {};
            order_.clear();
            pendingAcks_.clear();
            disabledNow = true;
        }
    }
    emitLog(fmt::format("writer stopped: {} image writes in a row failed (last: {})", failures, error.message));
    if (disabledNow) callouts_.call([this] {
        if (onWriterStalled) onWriterStalled();
    });
}

HandoverWriteResult FrameWriter::writeHandover(const std::vector<KeyImage>& images, uint64_t deadline) {
    {
        std::lock_guard guard(lock_);
        enabled_ = false;
        handoverActive_ = true;
        ++continuity_;
        mailbox_ = {};
        order_.clear();
    }
    auto finish = [&](HandoverWriteResult result) {
        std::lock_guard guard(lock_);
        handoverActive_ = false;
        return result;
    };
    CycleHold cycle(*this, deadline);
    if (!cycle.held()) return finish(HandoverWriteResult::notStarted);
    bool settling;
    {
        std::lock_guard guard(lock_);
        settling = resyncAfter_.has_value();
    }
    if (images.empty() || settling) return finish(HandoverWriteResult::notStarted);
    for (const auto& image : images) {
        if (validateKeyImage(image, KeypadGeometry::maxJPEGBytes) ||
            image.jpeg.size() > static_cast<size_t>(KeypadGeometry::maxJPEGBytes)) return finish(HandoverWriteResult::notStarted);
    }
    std::vector<PendingAck> pending;
    {
        std::lock_guard guard(lock_);
        pending = pendingAcks_;
    }
    for (const auto& p : pending) {
        double left = secondsFromNanos(satSub(deadline, clock_->now()));
        if (!awaitAck(p, std::max(0.0, std::min(secondsOf(config_.ackTimeout), left)))) return finish(HandoverWriteResult::notStarted);
    }
    if (acks_.received() != sentPackets_) return finish(HandoverWriteResult::notStarted);
    if (lastCommitAt_) clock_->sleep(satAdd(*lastCommitAt_, nanosOf(config_.minCommitInterval)));
    for (size_t j = 0; j < images.size(); ++j) {
        const bool lastPosition = j + 1 == images.size();
        if (clock_->now() >= deadline) return finish(HandoverWriteResult::incomplete);
        if (!reserveReports(static_cast<int>(images[j].index), imageReportCount(images[j].jpeg.size()), deadline))
            return finish(HandoverWriteResult::incomplete);
        SendOutcome outcome;
        {
            std::lock_guard gate(gate_->lock);
            outcome = sendImage(images[j], !lastPosition, deadline);
        }
        if (outcome.kind != SendOutcome::Kind::ack) return finish(HandoverWriteResult::incomplete);
        const auto expected = lastPosition ? AckStatus::committed() : AckStatus::held();
        if (!(outcome.status == expected)) return finish(HandoverWriteResult::incomplete);
        if (lastPosition) lastCommitAt_ = clock_->now();
    }
    return finish(HandoverWriteResult::complete);
}

bool FrameWriter::drain(uint64_t deadline) {
    {
        std::lock_guard guard(lock_);
        enabled_ = false;
        ++continuity_;
        mailbox_ = {};
        order_.clear();
        resyncAfter_.reset();
        nextRefreshAt_.reset();
    }
    // A cycle waiting for an acknowledgement stops waiting; drain waits for them itself.
    interruptAckWaits();
    CycleHold cycle(*this, deadline);
    if (!cycle.held()) return false;
    bool result = true;
    if (sentPackets_ != 0) {
        const uint64_t now = clock_->now();
        const uint64_t wait = std::min(nanosOf(config_.drainAckWait), satSub(deadline, now));
        auto until = SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), wait));
        std::unique_lock guard(acks_.mutex());
        acks_.condition().wait_until(guard, until, [&] { return acks_.receivedLocked() >= sentPackets_; });
        result = acks_.receivedLocked() >= sentPackets_ && acks_.entryLocked(sentPackets_ - 1).has_value();
    }
    {
        std::lock_guard guard(lock_);
        pendingAcks_.clear();
    }
    return result;
}

DeviceStats FrameWriter::stats(uint64_t now) {
    std::lock_guard guard(lock_);
    DeviceStats s;
    size_t recent = 0;
    for (uint64_t t : commitTimes_)
        if (now < 1'000'000'000ull || t >= now - 1'000'000'000ull) ++recent;
    s.committedFPS = static_cast<double>(recent);
    s.committedFrames = counters_.committedFrames;
    s.droppedFrames = counters_.supersededImages;
    s.rejectedImages = counters_.rejectedImages;
    s.retries = counters_.retries;
    s.lastAckLatency = counters_.lastAckLatency;
    return s;
}

std::optional<double> FrameWriter::ackLatencyMedian() {
    std::vector<double> copy;
    {
        std::lock_guard guard(lock_);
        copy = latencies_;
    }
    if (copy.empty()) return std::nullopt;
    std::sort(copy.begin(), copy.end());
    return copy[copy.size() / 2];
}

bool FrameWriter::isEnabled() {
    std::lock_guard guard(lock_);
    return enabled_;
}
bool FrameWriter::presentationReliable() {
    std::lock_guard guard(lock_);
    return presentationReliable_;
}
std::optional<std::vector<std::optional<int64_t>>> FrameWriter::presentedHashesIfTrusted() {
    std::lock_guard guard(lock_);
    if (!enabled_ || !presentationReliable_) return std::nullopt;
    return std::vector<std::optional<int64_t>>(presentedHashes_.begin(), presentedHashes_.end());
}
std::vector<std::optional<int64_t>> FrameWriter::presentedHashes() {
    std::lock_guard guard(lock_);
    return {presentedHashes_.begin(), presentedHashes_.end()};
}
uint64_t FrameWriter::continuity() {
    std::lock_guard guard(lock_);
    return continuity_;
}
bool FrameWriter::busyStall() {
    std::lock_guard guard(lock_);
    return busyStall_;
}
WriterCounters FrameWriter::counters() {
    std::lock_guard guard(lock_);
    return counters_;
}
void FrameWriter::setFPS(int fps) {
    std::lock_guard guard(lock_);
    fps_ = std::clamp(fps, 1, 30);
}
int FrameWriter::fps() {
    std::lock_guard guard(lock_);
    return fps_;
}

}  // namespace vazadar
