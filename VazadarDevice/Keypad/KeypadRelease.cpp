// Hand-back, removal and recovery of the keypad device.
#include "VazadarDevice/Keypad/KeypadRelease.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "VazadarDevice/Keypad/KeypadDevice.hpp"
#include "VazadarDevice/Transport/HexDump.hpp"
#include "VazadarDevice/Writer/HandoverImages.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

using BusyRecovery = KeypadDevice::BusyRecovery;
using Work = KeypadWorkClaim::Work;
using Outcome = KeypadWorkClaim::Outcome;

void KeypadRelease::abandonTakeover() {
    {
        std::lock_guard guard(d_.lock_);
        d_.desiredSeized_ = false;
        d_.busyRecovery_ = BusyRecovery::none;
        d_.usbAttachPending_ = false;
        d_.cancelTakeover_ = true;
        ++d_.retryToken_;
    }
    d_.hidpp_->cancel();
}

// A step or teardown already at work (this thread's, when called from its log handler or
// callbacks, or an emergency release's) sees the takeover given up and ends as a release:
// the release leaves it to that work instead of running a second teardown or waiting.
void KeypadRelease::releaseOnLifecycle() {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    if (d_.work_.tryClaim(Work::teardown) != Outcome::claimed) return;
    KeypadWorkClaim::Held held(d_.work_);
    if (!d_.transport_->isOpen() && rollbackPending()) {
        if (auto opened = d_.transport_->open(true); !opened)
            d_.log("could not reopen for pending rollback: " + opened.error().message);
    }
    tearDown(2, satAdd(d_.clock_->now(), nanosFromSeconds(d_.timing_.releaseBudget)), true, std::nullopt,
             d_.timing_.releaseRequestTimeout);
}

// Any thread. Work on this thread (a log handler or callback of a step or teardown) ends as a
// release by itself. Work on another thread is waited for, holding nothing, and a teardown
// runs afterwards only when it left something to roll back.
void KeypadRelease::releaseInEmergency() {
    const auto outcome = d_.work_.tryClaim(Work::teardown);
    if (outcome == Outcome::heldHere) return;
    if (outcome == Outcome::heldElsewhere) {
        const auto until =
            SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), nanosFromSeconds(d_.timing_.emergencyLockWait)));
        if (!d_.work_.claimWhenFree(Work::teardown, until)) {
            d_.log("emergency release: a takeover step or release still holds the keypad; no second teardown");
            return;
        }
        KeypadWorkClaim::Held held(d_.work_);
        if (!d_.transport_->isOpen() && !rollbackPending()) return;
        tearDown(1, satAdd(d_.clock_->now(), nanosFromSeconds(d_.timing_.emergencyBudget)), false, std::nullopt,
                 d_.timing_.emergencyRequestTimeout);
        return;
    }
    KeypadWorkClaim::Held held(d_.work_);
    tearDown(1, satAdd(d_.clock_->now(), nanosFromSeconds(d_.timing_.emergencyBudget)), false, std::nullopt,
             d_.timing_.emergencyRequestTimeout);
}

bool KeypadRelease::rollbackPending() {
    std::lock_guard guard(d_.lock_);
    return !d_.reprogSnapshot_.empty() || d_.brightnessChanged_;
}

void KeypadRelease::stopKeepAlive(bool drain) {
    std::shared_ptr<QueueTimer> timer;
    {
        std::lock_guard guard(d_.lock_);
        timer = std::exchange(d_.keepAliveTimer_, nullptr);
    }
    if (timer) timer->cancel();
    if (drain && !d_.keepAliveQueue_->isCurrent()) d_.keepAliveQueue_->sync([] {});
}

void KeypadRelease::closeTransport() {
    std::lock_guard gate(d_.outputGate_->lock);
    d_.transport_->close();
}

void KeypadRelease::tearDown(int attempts, uint64_t deadline, bool drainKeepAlive,
                             std::optional<TakeoverState> finalState, double requestTimeout) {
    // Handover frame.
    if (d_.state().isSeized() && !finalState && d_.transport_->isOpen()) {
        const uint64_t handoverDeadline =
            std::min(satAdd(d_.clock_->now(), nanosFromSeconds(d_.timing_.handoverBudget)), deadline);
        auto result = d_.writer_->writeHandover(handoverFrameImages(), handoverDeadline);
        if (result != HandoverWriteResult::complete)
            d_.log("handover frame skipped or unacknowledged; continuing release");
    }
    bool verified = d_.writer_->drain(deadline);
    if (!verified) d_.log("release: outstanding image ACKs did not drain before the deadline");
    stopKeepAlive(drainKeepAlive);

    std::map<uint16_t, std::vector<uint8_t>> snapshot;
    std::optional<uint8_t> brightnessIndex, reprogIndex;
    std::optional<uint16_t> original;
    bool brightnessChanged;
    {
        std::lock_guard guard(d_.lock_);
        snapshot = d_.reprogSnapshot_;
        brightnessIndex = d_.brightnessIndex_;
        original = d_.originalBrightness_;
        brightnessChanged = d_.brightnessChanged_;
        reprogIndex = d_.indices_.reprog;
        if (!snapshot.empty()) d_.diag_.lastRestoreVerified.reset();
    }
    auto callTimeout = [&] { return std::min(d_.secondsLeft(deadline), requestTimeout); };

    if (brightnessChanged && brightnessIndex && original) {
        if (!d_.transport_->isOpen()) {
            verified = false;
        } else {
            const uint16_t o = *original;
            bool restored = false;
            for (int attempt = 0; attempt < attempts && !restored; ++attempt) {
                if (d_.clock_->now() >= deadline) continue;
                (void)d_.hidpp_->call(*brightnessIndex, 2,
                                      {static_cast<uint8_t>(o >> 8), static_cast<uint8_t>(o & 0xFF)}, 0, std::nullopt,
                                      callTimeout());
                if (d_.clock_->now() >= deadline) break;
                auto read = d_.hidpp_->call(*brightnessIndex, 1, {}, 0, std::nullopt, callTimeout());
                if (read && read->size() >= 6 && static_cast<uint16_t>(((*read)[4] << 8) | (*read)[5]) == o) {
                    restored = true;
                    d_.log("brightness restored to " + std::to_string(o) + " (verified)");
                    std::lock_guard guard(d_.lock_);
                    d_.brightnessChanged_ = false;
                    d_.originalBrightness_.reset();
                }
            }
            if (!restored) {
                d_.log("brightness restore to " + std::to_string(o) + " NOT verified");
                verified = false;
            }
        }
    }
    for (const auto& [control, saved] : snapshot) {
        if (!d_.transport_->isOpen() || !reprogIndex) {
            verified = false;
            continue;
        }
        if (restorePageButton(control, saved, *reprogIndex, attempts, deadline, requestTimeout)) {
            std::lock_guard guard(d_.lock_);
            d_.reprogSnapshot_.erase(control);
        } else {
            verified = false;
        }
    }
    const bool wasOpen = d_.transport_->isOpen();
    closeTransport();
    {
        std::lock_guard guard(d_.lock_);
        if (d_.reprogSnapshot_.empty()) d_.indices_ = {};
        if (!d_.brightnessChanged_) {
            d_.brightnessRange_.reset();
            d_.originalBrightness_.reset();
        }
        d_.press_ = {};
    }
    if (wasOpen) d_.log(verified ? "released (rollback verified)" : "released (rollback NOT verified)");
    bool stillWanted, nothingPending;
    {
        std::lock_guard guard(d_.lock_);
        stillWanted = d_.desiredSeized_;
        nothingPending = d_.reprogSnapshot_.empty() && !d_.brightnessChanged_;
    }
    // A takeover given up during this teardown (a release from a callback, which may have
    // done the rollback itself) ends as a release does.
    const bool givenUp = finalState && !stillWanted;
    const bool rolledBack = givenUp ? nothingPending : verified;
    TakeoverState final = finalState && !givenUp ? *finalState
                          : d_.transport_->identity()
                              ? (rolledBack ? TakeoverState::released() : TakeoverState::error("Keypad settings could not be restored."))
                              : TakeoverState::disconnected();
    d_.setState(final);
}

bool KeypadRelease::restorePageButton(uint16_t c, const std::vector<uint8_t>& saved, uint8_t r, int attempts,
                                     uint64_t deadline, double requestTimeout) {
    const std::string name = fmt::format("0x{:04X}", c);
    const uint8_t hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c & 0xFF);
    const uint8_t flags = static_cast<uint8_t>(((saved.size() > 2 ? saved[2] : 0) & 0x01) | 0x02);
    auto callTimeout = [&] { return std::min(d_.secondsLeft(deadline), requestTimeout); };
    bool result = false;
    for (int attempt = 0; attempt < attempts && d_.clock_->now() < deadline; ++attempt) {
        auto write = d_.hidpp_->call(r, 3, {hi, lo, flags, 0x00, 0x00}, 0, std::nullopt, callTimeout());
        if (!write) d_.log("page button " + name + ": restore write failed: " + write.error().description());
        if (!(callTimeout() > 0)) break;
        auto read = d_.hidpp_->call(r, 2, {hi, lo}, 0, std::nullopt, callTimeout());
        if (!read || read->size() < 20) continue;
        std::vector<uint8_t> bytes(read->begin() + 4, read->begin() + 20);
        if (bytes == saved) {
            result = true;
            break;
        }
        d_.log("page button " + name + ": readback " + hexDump(bytes, 20) + " != saved " + hexDump(saved, 20));
    }
    {
        std::lock_guard guard(d_.lock_);
        auto& verified = d_.diag_.lastRestoreVerified;
        verified = verified ? (*verified && result) : result;
    }
    d_.log("page button " + name + (result ? ": restore verified" : ": restore NOT verified"));
    return result;
}

void KeypadRelease::handleRemoval() {
    std::function<void()> unavailable;
    {
        std::lock_guard guard(d_.lock_);
        unavailable = d_.onInputUnavailable_;
    }
    if (unavailable) unavailable();
    d_.runOnLifecycle([](KeypadDevice& d) {
        d.log("keypad removed");
        (void)d.writer_->drain(satAdd(d.clock_->now(), nanosFromSeconds(d.timing_.removalDrainBudget)));
        d.release_->stopKeepAlive(true);
        d.hidpp_->cancel();
        {
            std::lock_guard guard(d.lock_);
            d.reprogSnapshot_.clear();
            d.originalBrightness_.reset();
            d.brightnessChanged_ = false;
            d.indices_ = {};
            d.press_ = {};
        }
        d.release_->closeTransport();
        d.setState(TakeoverState::disconnected());
    });
}

// ---- Recovery ----

void KeypadRelease::handleWriterStalled() {
    const bool busy = d_.writer_->busyStall();
    uint64_t token;
    {
        std::lock_guard guard(d_.lock_);
        token = d_.retryToken_;
    }
    d_.runOnLifecycle([busy, token](KeypadDevice& d) { d.release_->recoverFromStall(busy, token); });
}

// Stall recovery makes all its state changes first, under the state lock, then lets go
// of it before it logs, tears down or re-enumerates: the log handler and the
// teardown's callbacks may call back in (release() included). Each later step goes on only
// while the plan's retry token is still current.
void KeypadRelease::recoverFromStall(bool busy, uint64_t token) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    const auto plan = planStallRecovery(busy, token);
    if (!plan) return;
    d_.log("keypad stopped accepting images; ending takeover");
    switch (plan->kind) {
        case StallPlan::Kind::retryLater:
            if (tearDownAfterStall(plan->token)) scheduleRetry();
            return;
        case StallPlan::Kind::reopenAtOnce:
            if (!stallPlanStands(plan->token)) return;
            d_.log("busy recovery: immediate release and reopen");
            if (tearDownAfterStall(plan->token)) d_.takeOver();
            return;
        case StallPlan::Kind::reenumerate:
            if (tearDownAfterStall(plan->token)) reenumerateAfterStall(*plan);
            return;
    }
}

std::optional<KeypadRelease::StallPlan> KeypadRelease::planStallRecovery(bool busy, uint64_t token) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    if (!d_.state().isSeized() || d_.writer_->isEnabled()) return std::nullopt;
    const bool framesCommitted = d_.writer_->counters().committedFrames > 0;
    StallPlan plan;
    plan.identity = d_.transport_->identity();
    plan.usbDevice = d_.transport_->usbDevice();
    const auto& keypad = DeviceIdentity::mxCreativeKeypad();
    const bool reenumerable =
        plan.identity && plan.identity->vendorID == keypad.vendorID && plan.identity->productID == keypad.productID;

    std::lock_guard guard(d_.lock_);
    if (!d_.desiredSeized_ || d_.retryToken_ != token) return std::nullopt;
    if (framesCommitted) {
        d_.retryAttempts_ = 0;
        d_.imageRecoveryRetryStage_ = 0;
        d_.busyRecovery_ = BusyRecovery::none;
    }
    const bool retriesLeft = d_.retryAttempts_ < d_.timing_.maxAutoRetries;
    if (busy && d_.busyRecovery_ == BusyRecovery::none && retriesLeft) {
        plan.kind = StallPlan::Kind::reopenAtOnce;
        d_.busyRecovery_ = BusyRecovery::reopened;
        ++d_.retryAttempts_;
        ++d_.retryToken_;
    } else if (busy && d_.busyRecovery_ == BusyRecovery::reopened && retriesLeft && reenumerable) {
        plan.kind = StallPlan::Kind::reenumerate;
        d_.busyRecovery_ = BusyRecovery::waitingForUSB;
        d_.usbAttachPending_ = true;
        ++d_.retryAttempts_;
        ++d_.retryToken_;
    } else {
        plan.kind = StallPlan::Kind::retryLater;
        d_.busyRecovery_ = BusyRecovery::retrying;
    }
    plan.token = d_.retryToken_;
    return plan;
}

bool KeypadRelease::stallPlanStands(uint64_t token) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    std::lock_guard guard(d_.lock_);
    return d_.desiredSeized_ && d_.retryToken_ == token;
}

bool KeypadRelease::tearDownAfterStall(uint64_t token) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    if (!stallPlanStands(token)) return false;
    // Held elsewhere: an emergency release is tearing down, and the plan is stale.
    if (d_.work_.tryClaim(Work::teardown) != Outcome::claimed) return false;
    {
        KeypadWorkClaim::Held held(d_.work_);
        tearDown(2, satAdd(d_.clock_->now(), nanosFromSeconds(d_.timing_.releaseBudget)), true,
                 TakeoverState::error("Keypad stopped accepting images"), d_.timing_.releaseRequestTimeout);
    }
    return stallPlanStands(token);
}

void KeypadRelease::reenumerateAfterStall(const StallPlan& plan) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    const uint64_t u = plan.token;
    d_.log("busy recovery: re-enumerating matched keypad USB device");
    const auto& keypad = DeviceIdentity::mxCreativeKeypad();
    const DeviceIdentity matched{keypad.vendorID, keypad.productID, plan.identity->name};
    auto result = d_.usbRecovery_->reenumerate(matched, plan.usbDevice);
    if (result) {
        std::weak_ptr<KeypadDevice> weak = d_.weak_from_this();
        d_.recoveryScheduler_->schedule(d_.timing_.usbArrivalTimeout, [weak, u] {
            if (auto self = weak.lock())
                self->runOnLifecycle([u](KeypadDevice& d) { d.release_->usbArrivalCheck(u); });
        });
        return;
    }
    {
        std::lock_guard guard(d_.lock_);
        d_.usbAttachPending_ = false;
    }
    d_.log("busy recovery: USB re-enumeration failed: " + result.error().message);
    usbArrivalCheck(u);
}

void KeypadRelease::usbArrivalCheck(uint64_t u) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    bool retry = false;
    {
        std::lock_guard guard(d_.lock_);
        if (d_.desiredSeized_ && d_.retryToken_ == u && d_.busyRecovery_ == BusyRecovery::waitingForUSB) {
            d_.busyRecovery_ = BusyRecovery::retrying;
            d_.retryToken_ = u + 1;
            retry = true;
        }
    }
    if (retry) scheduleRetry();
}

void KeypadRelease::scheduleRetry() {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    static constexpr double silentDelays[] = {2.0, 5.0, 15.0, 30.0};
    enum class Plan { none, silent, normal } plan = Plan::none;
    double delay = 0;
    uint64_t token = 0;
    int attempt = 0;
    bool desired;
    {
        std::lock_guard guard(d_.lock_);
        desired = d_.desiredSeized_;
        if (!d_.desiredSeized_) {
            plan = Plan::none;
        } else if (d_.busyRecovery_ != BusyRecovery::none) {
            token = ++d_.retryToken_;
            d_.imageRecoveryRetryStage_ = std::min(d_.imageRecoveryRetryStage_ + 1, 4);
            delay = silentDelays[d_.imageRecoveryRetryStage_ - 1];
            plan = Plan::silent;
        } else if (d_.retryAttempts_ < d_.timing_.maxAutoRetries) {
            token = ++d_.retryToken_;
            attempt = ++d_.retryAttempts_;
            delay = std::min(d_.timing_.retryMaxDelay, d_.timing_.retryBaseDelay * std::pow(2.0, attempt - 1));
            plan = Plan::normal;
        }
    }
    if (plan == Plan::none) {
        if (desired) d_.log("takeover failed; automatic retries used up (take over again to retry)");
        return;
    }
    if (plan == Plan::silent) d_.log(fmt::format("image recovery: silent retry in {:.1f} s", delay));
    else
        d_.log(fmt::format("takeover failed; automatic retry {} of {} in {:.1f} s", attempt, d_.timing_.maxAutoRetries,
                           delay));
    std::weak_ptr<KeypadDevice> weak = d_.weak_from_this();
    d_.recoveryScheduler_->schedule(delay, [weak, token] {
        if (auto self = weak.lock())
            self->runOnLifecycle([token](KeypadDevice& d) { d.release_->retryTakeover(token); });
    });
}

void KeypadRelease::retryTakeover(uint64_t token) {
    VAZADAR_DCHECK_ON(d_.lifecycle_);
    BusyRecovery stage;
    TakeoverState current;
    {
        std::lock_guard guard(d_.lock_);
        if (!d_.desiredSeized_ || d_.retryToken_ != token) return;
        stage = d_.busyRecovery_;
        current = d_.state_;
    }
    if (current.is<TakeoverState::Released>() || current.is<TakeoverState::Seizing>() || current.isSeized()) return;
    if (d_.transport_->identity()) {
        d_.log("retrying takeover");
        d_.takeOver();
    } else if (stage != BusyRecovery::none) {
        scheduleRetry();
    }
}

}  // namespace vazadar
