// Hand-back, removal and recovery of the keypad device.
#include <chrono>
#include <future>
#include <semaphore>

#include <fmt/format.h>

#include "VazadarDevice/Writer/HandoverImages.hpp"
#include "VazadarDevice/Transport/HexDump.hpp"
#include "VazadarDevice/Keypad/KeypadDevice.hpp"

namespace vazadar {

void KeypadDevice::release() {
    {
        std::lock_guard guard(lock_);
        desiredSeized_ = false;
        busyRecovery_ = BusyRecovery::none;
        usbAttachPending_ = false;
        cancelTakeover_ = true;
        ++retryToken_;
    }
    hidpp_->cancel();
    if (lifecycle_->isCurrent()) {
        releaseOnLifecycle();
        return;
    }
    auto done = std::make_shared<std::binary_semaphore>(0);
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    lifecycle_->async([weak, done] {
        if (auto self = weak.lock()) self->releaseOnLifecycle();
        done->release();
    });
    const double wait = timing_.releaseBudget + 0.6;
    if (!done->try_acquire_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(wait)))) {
        log("release: lifecycle queue did not finish in time; emergency release");
        emergencyRelease();
    }
}

void KeypadDevice::releaseOnLifecycle() {
    std::lock_guard release(releaseLock_);
    bool pending;
    {
        std::lock_guard guard(lock_);
        pending = !reprogSnapshot_.empty() || brightnessChanged_;
    }
    if (!transport_->isOpen() && pending) {
        if (auto opened = transport_->open(true); !opened)
            log("could not reopen for pending rollback: " + opened.error().message);
    }
    tearDown(2, satAdd(clock_->now(), nanosFromSeconds(timing_.releaseBudget)), true, std::nullopt,
             timing_.releaseRequestTimeout);
}

void KeypadDevice::stop() {
    release();
    transport_->stop();
    if (lifecycle_->isCurrent()) setState(TakeoverState::disconnected());
    else runOnLifecycle([](KeypadDevice& d) { d.setState(TakeoverState::disconnected()); });
}

void KeypadDevice::emergencyRelease() {
    {
        std::lock_guard guard(lock_);
        desiredSeized_ = false;
        busyRecovery_ = BusyRecovery::none;
        usbAttachPending_ = false;
        cancelTakeover_ = true;
        ++retryToken_;
    }
    hidpp_->cancel();
    std::unique_lock release(releaseLock_, std::defer_lock);
    auto until = SystemClock::timePoint(satAdd(SystemClock::monotonicNow(), nanosFromSeconds(timing_.emergencyLockWait)));
    if (!release.try_lock_until(until)) {
        log("emergency release: a takeover step or release still holds the keypad; no second teardown");
        return;
    }
    tearDown(1, satAdd(clock_->now(), 800'000'000), false, std::nullopt, timing_.emergencyRequestTimeout);
}

void KeypadDevice::stopKeepAlive(bool drain) {
    std::shared_ptr<QueueTimer> timer;
    {
        std::lock_guard guard(lock_);
        timer = std::exchange(keepAliveTimer_, nullptr);
    }
    if (timer) timer->cancel();
    if (drain && !keepAliveQueue_->isCurrent()) keepAliveQueue_->sync([] {});
}

void KeypadDevice::closeTransport() {
    std::lock_guard gate(outputGate_->lock);
    transport_->close();
}

void KeypadDevice::tearDown(int attempts, uint64_t deadline, bool drainKeepAlive, std::optional<TakeoverState> finalState,
                            double requestTimeout) {
    // Handover frame.
    if (state().isSeized() && !finalState && transport_->isOpen()) {
        auto result = writer_->writeHandover(handoverFrameImages(), std::min(satAdd(clock_->now(), 150'000'000), deadline));
        if (result != HandoverWriteResult::complete) log("handover frame skipped or unacknowledged; continuing release");
    }
    bool verified = writer_->drain(deadline);
    if (!verified) log("release: outstanding image ACKs did not drain before the deadline");
    stopKeepAlive(drainKeepAlive);

    std::map<uint16_t, std::vector<uint8_t>> snapshot;
    std::optional<uint8_t> brightnessIndex, reprogIndex;
    std::optional<uint16_t> original;
    bool brightnessChanged;
    {
        std::lock_guard guard(lock_);
        snapshot = reprogSnapshot_;
        brightnessIndex = brightnessIndex_;
        original = originalBrightness_;
        brightnessChanged = brightnessChanged_;
        reprogIndex = indices_.reprog;
        if (!snapshot.empty()) diag_.lastRestoreVerified.reset();
    }
    auto callTimeout = [&] { return std::min(secondsLeft(deadline), requestTimeout); };

    if (brightnessChanged && brightnessIndex && original) {
        if (!transport_->isOpen()) {
            verified = false;
        } else {
            const uint16_t o = *original;
            bool restored = false;
            for (int attempt = 0; attempt < attempts && !restored; ++attempt) {
                if (clock_->now() >= deadline) continue;
                (void)hidpp_->call(*brightnessIndex, 2, {static_cast<uint8_t>(o >> 8), static_cast<uint8_t>(o & 0xFF)}, 0,
                                   std::nullopt, callTimeout());
                if (clock_->now() >= deadline) break;
                auto read = hidpp_->call(*brightnessIndex, 1, {}, 0, std::nullopt, callTimeout());
                if (read && read->size() >= 6 && static_cast<uint16_t>(((*read)[4] << 8) | (*read)[5]) == o) {
                    restored = true;
                    log("brightness restored to " + std::to_string(o) + " (verified)");
                    std::lock_guard guard(lock_);
                    brightnessChanged_ = false;
                    originalBrightness_.reset();
                }
            }
            if (!restored) {
                log("brightness restore to " + std::to_string(o) + " NOT verified");
                verified = false;
            }
        }
    }
    for (const auto& [control, saved] : snapshot) {
        if (!transport_->isOpen() || !reprogIndex) {
            verified = false;
            continue;
        }
        if (restorePageButton(control, saved, *reprogIndex, attempts, deadline, requestTimeout)) {
            std::lock_guard guard(lock_);
            reprogSnapshot_.erase(control);
        } else {
            verified = false;
        }
    }
    const bool wasOpen = transport_->isOpen();
    closeTransport();
    {
        std::lock_guard guard(lock_);
        if (reprogSnapshot_.empty()) indices_ = {};
        if (!brightnessChanged_) {
            brightnessRange_.reset();
            originalBrightness_.reset();
        }
        press_ = {};
    }
    if (wasOpen) log(verified ? "released (rollback verified)" : "released (rollback NOT verified)");
    TakeoverState final = finalState ? *finalState
                          : transport_->identity()
                              ? (verified ? TakeoverState::released() : TakeoverState::error("Keypad settings could not be restored."))
                              : TakeoverState::disconnected();
    setState(final);
}

bool KeypadDevice::restorePageButton(uint16_t c, const std::vector<uint8_t>& saved, uint8_t r, int attempts,
                                     uint64_t deadline, double requestTimeout) {
    const std::string name = fmt::format("0x{:04X}", c);
    const uint8_t hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c & 0xFF);
    const uint8_t flags = static_cast<uint8_t>(((saved.size() > 2 ? saved[2] : 0) & 0x01) | 0x02);
    auto callTimeout = [&] { return std::min(secondsLeft(deadline), requestTimeout); };
    bool result = false;
    for (int attempt = 0; attempt < attempts && clock_->now() < deadline; ++attempt) {
        auto write = hidpp_->call(r, 3, {hi, lo, flags, 0x00, 0x00}, 0, std::nullopt, callTimeout());
        if (!write) log("page button " + name + ": restore write failed: " + write.error().description());
        if (!(callTimeout() > 0)) break;
        auto read = hidpp_->call(r, 2, {hi, lo}, 0, std::nullopt, callTimeout());
        if (!read || read->size() < 20) continue;
        std::vector<uint8_t> bytes(read->begin() + 4, read->begin() + 20);
        if (bytes == saved) {
            result = true;
            break;
        }
        log("page button " + name + ": readback " + hexDump(bytes, 20) + " != saved " + hexDump(saved, 20));
    }
    {
        std::lock_guard guard(lock_);
        diag_.lastRestoreVerified = diag_.lastRestoreVerified ? (*diag_.lastRestoreVerified && result) : result;
    }
    log("page button " + name + (result ? ": restore verified" : ": restore NOT verified"));
    return result;
}

void KeypadDevice::handleRemoval() {
    std::function<void()> unavailable;
    {
        std::lock_guard guard(lock_);
        unavailable = onInputUnavailable_;
    }
    if (unavailable) unavailable();
    runOnLifecycle([](KeypadDevice& d) {
        d.log("keypad removed");
        (void)d.writer_->drain(satAdd(d.clock_->now(), 500'000'000));
        d.stopKeepAlive(true);
        d.hidpp_->cancel();
        {
            std::lock_guard guard(d.lock_);
            d.reprogSnapshot_.clear();
            d.originalBrightness_.reset();
            d.brightnessChanged_ = false;
            d.indices_ = {};
            d.press_ = {};
        }
        d.closeTransport();
        d.setState(TakeoverState::disconnected());
    });
}

// ---- Recovery ----

void KeypadDevice::handleWriterStalled() {
    const bool busy = writer_->busyStall();
    uint64_t token;
    {
        std::lock_guard guard(lock_);
        token = retryToken_;
    }
    runOnLifecycle([busy, token](KeypadDevice& d) { d.recoverFromStall(busy, token); });
}

void KeypadDevice::recoverFromStall(bool busy, uint64_t token) {
    std::unique_lock release(releaseLock_);
    if (!state().isSeized()) return;
    if (writer_->isEnabled()) return;
    {
        std::lock_guard guard(lock_);
        if (!desiredSeized_ || retryToken_ != token) return;
    }
    if (writer_->counters().committedFrames > 0) {
        std::lock_guard guard(lock_);
        retryAttempts_ = 0;
        imageRecoveryRetryStage_ = 0;
        busyRecovery_ = BusyRecovery::none;
    }
    log("keypad stopped accepting images; ending takeover");
    auto recoveryTearDown = [this] {
        tearDown(2, satAdd(clock_->now(), nanosFromSeconds(timing_.releaseBudget)), true,
                 TakeoverState::error("Keypad stopped accepting images"), timing_.releaseRequestTimeout);
    };
    if (!busy) {
        {
            std::lock_guard guard(lock_);
            busyRecovery_ = BusyRecovery::retrying;
        }
        recoveryTearDown();
        release.unlock();
        scheduleRetry();
        return;
    }
    BusyRecovery stage;
    int attempts;
    {
        std::lock_guard guard(lock_);
        stage = busyRecovery_;
        attempts = retryAttempts_;
    }
    if (stage == BusyRecovery::none && attempts < timing_.maxAutoRetries) {
        {
            std::lock_guard guard(lock_);
            busyRecovery_ = BusyRecovery::reopened;
            retryAttempts_ = attempts + 1;
            ++retryToken_;
        }
        log("busy recovery: immediate release and reopen");
        recoveryTearDown();
        release.unlock();
        takeOver();
        return;
    }
    const auto identity = transport_->identity();
    if (stage == BusyRecovery::reopened && attempts < timing_.maxAutoRetries && identity && identity->vendorID == 0x046D &&
        identity->productID == 0xC354) {
        const auto usbDevice = transport_->usbDevice();
        uint64_t u;
        {
            std::lock_guard guard(lock_);
            busyRecovery_ = BusyRecovery::waitingForUSB;
            usbAttachPending_ = true;
            retryAttempts_ = attempts + 1;
            u = ++retryToken_;
        }
        recoveryTearDown();
        release.unlock();
        {
            std::lock_guard guard(lock_);
            if (!desiredSeized_ || retryToken_ != u) return;
        }
        log("busy recovery: re-enumerating matched keypad USB device");
        auto result = usbRecovery_->reenumerate(DeviceIdentity{0x046D, 0xC354, identity->name}, usbDevice);
        if (result) {
            std::weak_ptr<KeypadDevice> weak = weak_from_this();
            recoveryScheduler_->schedule(timing_.usbArrivalTimeout, [weak, u] {
                if (auto self = weak.lock()) self->runOnLifecycle([u](KeypadDevice& d) { d.usbArrivalCheck(u); });
            });
            return;
        }
        {
            std::lock_guard guard(lock_);
            usbAttachPending_ = false;
        }
        log("busy recovery: USB re-enumeration failed: " + result.error().message);
        bool retry = false;
        {
            std::lock_guard guard(lock_);
            if (desiredSeized_ && retryToken_ == u && busyRecovery_ == BusyRecovery::waitingForUSB) {
                busyRecovery_ = BusyRecovery::retrying;
                retryToken_ = u + 1;
                retry = true;
            }
        }
        if (retry) scheduleRetry();
        return;
    }
    {
        std::lock_guard guard(lock_);
        busyRecovery_ = BusyRecovery::retrying;
    }
    recoveryTearDown();
    release.unlock();
    scheduleRetry();
}

void KeypadDevice::usbArrivalCheck(uint64_t u) {
    bool retry = false;
    {
        std::lock_guard guard(lock_);
        if (desiredSeized_ && retryToken_ == u && busyRecovery_ == BusyRecovery::waitingForUSB) {
            busyRecovery_ = BusyRecovery::retrying;
            retryToken_ = u + 1;
            retry = true;
        }
    }
    if (retry) scheduleRetry();
}

void KeypadDevice::scheduleRetry() {
    static constexpr double silentDelays[] = {2.0, 5.0, 15.0, 30.0};
    enum class Plan { none, silent, normal } plan = Plan::none;
    double delay = 0;
    uint64_t token = 0;
    int attempt = 0;
    bool desired;
    {
        std::lock_guard guard(lock_);
        desired = desiredSeized_;
        if (!desiredSeized_) {
            plan = Plan::none;
        } else if (busyRecovery_ != BusyRecovery::none) {
            token = ++retryToken_;
            imageRecoveryRetryStage_ = std::min(imageRecoveryRetryStage_ + 1, 4);
            delay = silentDelays[imageRecoveryRetryStage_ - 1];
            plan = Plan::silent;
        } else if (retryAttempts_ < timing_.maxAutoRetries) {
            token = ++retryToken_;
            attempt = ++retryAttempts_;
            delay = std::min(timing_.retryMaxDelay, timing_.retryBaseDelay * std::pow(2.0, attempt - 1));
            plan = Plan::normal;
        }
    }
    if (plan == Plan::none) {
        if (desired) log("takeover failed; automatic retries used up (take over again to retry)");
        return;
    }
    if (plan == Plan::silent) log(fmt::format("image recovery: silent retry in {:.1f} s", delay));
    else log(fmt::format("takeover failed; automatic retry {} of {} in {:.1f} s", attempt, timing_.maxAutoRetries, delay));
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    recoveryScheduler_->schedule(delay, [weak, token] {
        if (auto self = weak.lock()) self->runOnLifecycle([token](KeypadDevice& d) { d.retryTakeover(token); });
    });
}

void KeypadDevice::retryTakeover(uint64_t token) {
    BusyRecovery stage;
    TakeoverState current;
    {
        std::lock_guard guard(lock_);
        if (!desiredSeized_ || retryToken_ != token) return;
        stage = busyRecovery_;
        current = state_;
    }
    if (current.is<TakeoverState::Released>() || current.is<TakeoverState::Seizing>() || current.isSeized()) return;
    if (transport_->identity()) {
        log("retrying takeover");
        takeOver();
    } else if (stage != BusyRecovery::none) {
        scheduleRetry();
    }
}

}  // namespace vazadar
