#include "VazadarDevice/Keypad/KeypadDevice.hpp"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <future>
#include <semaphore>

#include <fmt/format.h>

#include "VazadarPlatform/System/AppLogSink.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarDevice/Writer/HandoverImages.hpp"
#include "VazadarDevice/Transport/HexDump.hpp"
#include "VazadarDevice/Keypad/KeypadEmergency.hpp"
#include "VazadarDevice/Transport/SystemRecoveryScheduler.hpp"
#include "VazadarDevice/Transport/USBDevfsReenumerator.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"

namespace vazadar {

namespace {
constexpr uint16_t keepAliveFeature = 0x0008;
constexpr uint16_t reprogFeature = 0x1B04;
constexpr uint16_t brightnessFeature = 0x8040;
constexpr uint16_t leftPageButton = 0x01A1;
constexpr uint16_t rightPageButton = 0x01A2;

uint16_t be16(const std::vector<uint8_t>& r, size_t at) { return static_cast<uint16_t>((r[at] << 8) | r[at + 1]); }
}  // namespace

KeypadDevice::KeypadDevice(Parts parts)
    : transport_(std::move(parts.transport)),
      outputGate_(std::make_shared<HIDOutputGate>()),
      clock_(parts.clock ? std::move(parts.clock) : std::make_shared<SystemClock>()),
      usbRecovery_(parts.usbRecovery ? std::move(parts.usbRecovery) : std::make_shared<USBDevfsReenumerator>()),
      recoveryScheduler_(parts.recoveryScheduler ? std::move(parts.recoveryScheduler)
                                                 : std::make_shared<SystemRecoveryScheduler>()),
      defaults_(std::move(parts.defaults)),
      timing_(parts.timing),
      systemLog_(std::move(parts.systemLog)),
      startWriter_(parts.startWriter),
      release_(std::make_unique<KeypadRelease>(*this)) {
    lifecycle_ = std::make_unique<SerialQueue>("com.vazadar.app.keypad.lifecycle");
    keepAliveQueue_ = std::make_unique<SerialQueue>("com.vazadar.app.keypad.keepalive");
    (void)handoverFrameImages();
    auto gate = outputGate_;
    KeypadTransport* transport = transport_.get();
    hidpp_ = std::make_shared<HIDPPClient>([gate, transport](const std::vector<uint8_t>& report) {
        std::lock_guard guard(gate->lock);
        return transport->setReport(report);
    });
    writer_ = std::make_shared<FrameWriter>(
        [transport](const std::vector<uint8_t>& report) { return transport->setReport(report); }, outputGate_,
        [](const KeyImage& image, int limit) { return FrameWriter::validateKeyImage(image, limit); }, clock_,
        parts.writerConfig);
    writer_->readPendingInput = [transport] { transport->readPendingInput(); };
    writerThread_ = std::make_unique<WriterThread>(writer_, clock_);
}

std::shared_ptr<KeypadDevice> KeypadDevice::create(Parts parts) {
    std::shared_ptr<KeypadDevice> device(new KeypadDevice(std::move(parts)));
    device->wire();
    return device;
}

void KeypadDevice::wire() {
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    auto deviceLog = [weak](const std::string& line) {
        if (auto self = weak.lock()) self->log(line);
    };
    hidpp_->log = deviceLog;
    writer_->log = deviceLog;
    WriterThread* thread = writerThread_.get();
    writer_->onWork = [weak, thread] {
        if (weak.lock()) thread->wake();
    };
    writeErrorThrottle_ = std::make_unique<RepeatedLogThrottle>("frame write error", deviceLog);
    writer_->onWriteError = [weak](const TransportError& error) {
        if (auto self = weak.lock())
            self->writeErrorThrottle_->record(error.message, "frame write error: " + error.message);
    };
    writer_->onWriterStalled = [weak] {
        if (auto self = weak.lock()) self->release_->handleWriterStalled();
    };
    transport_->setOnArrival([weak](const DeviceIdentity& identity, bool initial) {
        if (auto self = weak.lock())
            self->runOnLifecycle([identity, initial](KeypadDevice& d) { d.handleArrival(identity, initial); });
    });
    transport_->setOnRemoval([weak] {
        if (auto self = weak.lock()) self->release_->handleRemoval();
    });
    transport_->setOnInputReport([weak](const std::vector<uint8_t>& report) {
        if (auto self = weak.lock()) self->handleInputReport(report);
    });
    if (startWriter_) writerThread_->start();
    KeypadEmergency::registerDevice(weak);
}

KeypadDevice::~KeypadDevice() {
    writerThread_->stop();
    {
        std::lock_guard guard(lock_);
        if (keepAliveTimer_) keepAliveTimer_->cancel();
    }
    transport_->setOnArrival(nullptr);
    transport_->setOnRemoval(nullptr);
    transport_->setOnInputReport(nullptr);
    keepAliveQueue_->stop();
    lifecycle_->stop();
}

void KeypadDevice::runOnLifecycle(std::function<void(KeypadDevice&)> work) {
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    lifecycle_->async([weak, work = std::move(work)] {
        if (auto self = weak.lock()) work(*self);
    });
}

void KeypadDevice::log(const std::string& line) {
    if (systemLog_) systemLog_(line);
    else writeSystemLog("com.vazadar.app", "device", line);
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard guard(lock_);
        handler = logHandler_;
    }
    if (!handler) return;
    // A teardown waits for the keep-alive queue: the keep-alive's lines reach the handler
    // from the lifecycle queue, so that a handler may release from them.
    if (keepAliveQueue_->isCurrent()) {
        runOnLifecycle([handler = std::move(handler), line](KeypadDevice&) { handler(line); });
        return;
    }
    handler(line);
}

void KeypadDevice::setState(const TakeoverState& state) {
    std::function<void(const TakeoverState&)> callback;
    bool changed;
    {
        std::lock_guard guard(lock_);
        changed = !(state_ == state);
        if (changed) {
            state_ = state;
            callback = onStateChange_;
        }
    }
    if (auto text = state.errorMessage()) log("state error: " + *text);
    if (changed && callback) callback(state);
}

double KeypadDevice::secondsLeft(uint64_t deadline) { return secondsFromNanos(satSub(deadline, clock_->now())); }

// ---- Protocol ----

TakeoverState KeypadDevice::state() {
    std::lock_guard guard(lock_);
    return state_;
}

DeviceStats KeypadDevice::stats() { return writer_->stats(clock_->now()); }

std::optional<std::vector<std::optional<int64_t>>> KeypadDevice::presentedHashes() {
    if (!state().isSeized()) return std::nullopt;
    return writer_->presentedHashesIfTrusted();
}

uint64_t KeypadDevice::continuity() { return writer_->continuity(); }

std::optional<DeviceIdentity> KeypadDevice::identity() { return transport_->identity(); }

void KeypadDevice::start() { transport_->start(); }

void KeypadDevice::seize() {
    {
        std::lock_guard guard(lock_);
        desiredSeized_ = true;
        retryAttempts_ = 0;
        imageRecoveryRetryStage_ = 0;
        busyRecovery_ = BusyRecovery::none;
        usbAttachPending_ = false;
        ++retryToken_;
    }
    runOnLifecycle([](KeypadDevice& d) { d.takeOver(); });
}

SubmitResult KeypadDevice::submit(const KeyImage& image) { return submitImages({image}).result; }

SubmitReport KeypadDevice::submitImages(const std::vector<KeyImage>& images) {
    if (!state().isSeized()) return {};
    return writer_->submit(images);
}

void KeypadDevice::setOnInput(std::function<void(const KeypadInputEvent&)> handler) {
    std::lock_guard guard(lock_);
    onInput_ = std::move(handler);
}
void KeypadDevice::setOnStateChange(std::function<void(const TakeoverState&)> handler) {
    std::lock_guard guard(lock_);
    onStateChange_ = std::move(handler);
}
void KeypadDevice::setLogHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard guard(lock_);
    logHandler_ = std::move(handler);
}
void KeypadDevice::setOnInputUnavailable(std::function<void()> handler) {
    std::lock_guard guard(lock_);
    onInputUnavailable_ = std::move(handler);
}

KeypadDevice::BusyRecovery KeypadDevice::busyRecovery() {
    std::lock_guard guard(lock_);
    return busyRecovery_;
}

// ---- Hand-back ----

void KeypadDevice::release() {
    release_->abandonTakeover();
    if (lifecycle_->isCurrent()) {
        release_->releaseOnLifecycle();
        return;
    }
    auto done = std::make_shared<std::binary_semaphore>(0);
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    lifecycle_->async([weak, done] {
        if (auto self = weak.lock()) self->release_->releaseOnLifecycle();
        done->release();
    });
    const double wait = timing_.releaseBudget + timing_.releaseWaitMargin;
    if (!done->try_acquire_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(wait)))) {
        log("release: lifecycle queue did not finish in time; emergency release");
        emergencyRelease();
    }
}

void KeypadDevice::stop() {
    release();
    transport_->stop();
    if (lifecycle_->isCurrent()) setState(TakeoverState::disconnected());
    else runOnLifecycle([](KeypadDevice& d) { d.setState(TakeoverState::disconnected()); });
}

void KeypadDevice::emergencyRelease() {
    release_->abandonTakeover();
    release_->releaseInEmergency();
}

// ---- Arrival and takeover ----

void KeypadDevice::handleArrival(const DeviceIdentity& identity, bool initial) {
    VAZADAR_DCHECK_ON(lifecycle_);
    log("keypad connected: " + identity.name);
    bool desired;
    TakeoverState current;
    {
        std::lock_guard guard(lock_);
        connectedAt_ = clock_->now();
        initialEnumeration_ = initial;
        ownershipSettleUntil_ = 0;
        waitingForSettle_ = false;
        if (usbAttachPending_) {
            busyRecovery_ = BusyRecovery::usbReopened;
            usbAttachPending_ = false;
        } else {
            retryAttempts_ = 0;
            imageRecoveryRetryStage_ = 0;
            busyRecovery_ = BusyRecovery::none;
        }
        ++retryToken_;
        desired = desiredSeized_;
        current = state_;
    }
    if (current.is<TakeoverState::Disconnected>() && !desired) setState(TakeoverState::released());
    if (desired) takeOver();
}

// A step claims the keypad's work and runs with no lock held, so that its log lines and
// callbacks may call back in (release() included). A step given up meanwhile, before or
// during its body, ends in the teardown of a release; a failed one in a teardown to the
// error and a retry.
bool KeypadDevice::step(const std::function<std::optional<std::string>()>& body) {
    VAZADAR_DCHECK_ON(lifecycle_);
    // Held elsewhere: an emergency release is ending the takeover.
    if (work_.tryClaim(KeypadWorkClaim::Work::step) != KeypadWorkClaim::Outcome::claimed) return false;
    bool retry = false;
    {
        KeypadWorkClaim::Held held(work_);
        auto cancelled = [this] {
            std::lock_guard guard(lock_);
            return cancelTakeover_;
        };
        std::optional<std::string> failure;
        if (!cancelled()) {
            failure = body();
            if (!failure && !cancelled()) return true;
        }
        work_.becomeTeardown();
        const auto deadline = satAdd(clock_->now(), nanosFromSeconds(timing_.releaseBudget));
        if (cancelled()) {
            release_->tearDown(2, deadline, true, std::nullopt, timing_.releaseRequestTimeout);
        } else {
            release_->tearDown(2, deadline, true, TakeoverState::error(*failure), timing_.releaseRequestTimeout);
            retry = true;
        }
    }
    if (retry) release_->scheduleRetry();
    return false;
}

void KeypadDevice::takeOver() {
    VAZADAR_DCHECK_ON(lifecycle_);
    {
        std::lock_guard guard(lock_);
        if (!desiredSeized_ || busyRecovery_ == BusyRecovery::waitingForUSB) return;
        cancelTakeover_ = false;
    }
    if (!transport_->identity()) {
        log("takeover requested but no keypad is connected; will take over when it appears");
        return;
    }
    {
        std::lock_guard guard(lock_);
        if (state_.isSeized()) return;
        if (state_.is<TakeoverState::Seizing>() && !waitingForSettle_) return;
    }
    // Settle wait.
    const uint64_t now = clock_->now();
    std::optional<uint64_t> deadline;
    {
        std::lock_guard guard(lock_);
        if (connectedAt_) {
            if (ownershipSettleUntil_ != 0) {
                deadline = ownershipSettleUntil_;
            } else {
                double interval = initialEnumeration_
                                      ? std::min(timing_.connectionSettleInterval, timing_.initialProbeInterval)
                                      : timing_.connectionSettleInterval;
                deadline = satAdd(*connectedAt_, nanosFromSeconds(interval));
            }
        }
    }
    if (deadline && now < *deadline) {
        setState(TakeoverState::seizing());
        uint64_t schedule, token;
        {
            std::lock_guard guard(lock_);
            waitingForSettle_ = true;
            schedule = ++settleSchedule_;
            token = retryToken_;
        }
        bool opened = step([this]() -> std::optional<std::string> {
            auto result = transport_->open(false);
            if (!result) return "Could not observe keypad initialization: " + TransportError::describe(result.error().code);
            return std::nullopt;
        });
        if (!opened) return;
        log("waiting for Options+ initialization before taking over");
        std::weak_ptr<KeypadDevice> weak = weak_from_this();
        lifecycle_->asyncAfter(secondsFromNanos(satSub(*deadline, clock_->now())), [weak, schedule, token] {
            auto self = weak.lock();
            if (!self) return;
            bool go;
            {
                std::lock_guard guard(self->lock_);
                go = self->desiredSeized_ && self->retryToken_ == token && self->settleSchedule_ == schedule;
            }
            if (go) self->takeOver();
        });
        return;
    }
    bool pendingRollback;
    {
        std::lock_guard guard(lock_);
        waitingForSettle_ = false;
        connectedAt_.reset();
        ++settleSchedule_;
        pendingRollback = !reprogSnapshot_.empty() || brightnessChanged_;
    }
    if (pendingRollback) {
        release_->releaseOnLifecycle();
        if (!state().is<TakeoverState::Released>()) return;
        std::lock_guard guard(lock_);
        cancelTakeover_ = false;
        if (!desiredSeized_) return;
    }
    const uint64_t generation = hidpp_->generation();
    setState(TakeoverState::seizing());
    writerThread_->start();
    if (!step([this]() -> std::optional<std::string> {
            auto result = transport_->open(true);
            if (!result) return "Could not take over the keypad: " + TransportError::describe(result.error().code);
            log("seized");
            return std::nullopt;
        }))
        return;
    std::map<uint16_t, uint8_t> features;
    for (uint16_t id : {keepAliveFeature, reprogFeature, brightnessFeature}) {
        if (!step([&] { return lookUpFeature(id, generation, features); })) return;
    }
    if (!step([&] { return storeIndicesAndStartKeepAlive(features, generation); })) return;
    if (auto r = features.find(reprogFeature); r != features.end()) {
        for (uint16_t control : {leftPageButton, rightPageButton})
            if (!step([&] { return divertPageButton(control, r->second, generation); })) return;
    }
    if (auto b = features.find(brightnessFeature); b != features.end()) {
        if (!step([&]() -> std::optional<std::string> {
                if (auto failure = snapshotBrightness(b->second, generation)) return failure;
                std::optional<double> desired;
                {
                    std::lock_guard guard(lock_);
                    if (cancelTakeover_) return std::nullopt;
                    desired = desiredBrightness_;
                }
                if (desired) return writeBrightness(*desired, generation);
                return std::nullopt;
            }))
            return;
    }
    step([this]() -> std::optional<std::string> {
        {
            std::lock_guard guard(lock_);
            press_ = {};
        }
        applyFrameRateSetting();
        writer_->begin();
        setState(TakeoverState::seized());
        return std::nullopt;
    });
}

std::optional<std::string> KeypadDevice::lookUpFeature(uint16_t id, uint64_t generation, std::map<uint16_t, uint8_t>& features) {
    VAZADAR_DCHECK_ON(lifecycle_);
    const int allowed = id == keepAliveFeature ? 2 : 1;
    for (int n = 1; n <= allowed; ++n) {
        auto result = hidpp_->call(0x00, 0, {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id & 0xFF), 0x00}, 1,
                                   generation, timing_.requestTimeout);
        if (result) {
            if (result->size() < 5) return "Keypad stopped responding during takeover: short feature reply";
            uint8_t index = (*result)[4];
            if (index != 0) features[id] = index;
            else log(fmt::format("feature 0x{:04X} not present", id));
            return std::nullopt;
        }
        const auto& error = result.error();
        if (error.kind == HIDPPError::Kind::writeFailed) {
            log("HID++ write failed: " + error.transport.message);
            return "Keypad stopped responding during takeover: " + error.transport.message;
        }
        if (error.kind == HIDPPError::Kind::cancelled) return std::nullopt;
        log(fmt::format("getFeature 0x{:04X} failed: {} (attempt {} of {})", id, error.description(), n, allowed));
        if (n == allowed) {
            if (id == keepAliveFeature) return std::string("Keypad did not answer the KEEP_ALIVE lookup");
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeypadDevice::stepFailure(const std::string& label, const HIDPPError& error) {
    log(label + " failed: " + error.description());
    if (error.kind == HIDPPError::Kind::cancelled) return std::nullopt;
    return "Keypad stopped responding during takeover: " + label + ": " + error.description();
}

std::optional<std::string> KeypadDevice::divertPageButton(uint16_t c, uint8_t r, uint64_t generation) {
    VAZADAR_DCHECK_ON(lifecycle_);
    const std::string name = fmt::format("0x{:04X}", c);
    const uint8_t hi = static_cast<uint8_t>(c >> 8), lo = static_cast<uint8_t>(c & 0xFF);
    auto snapshot = hidpp_->call(r, 2, {hi, lo}, 1, generation, timing_.requestTimeout);
    if (!snapshot) {
        if (snapshot.error().kind == HIDPPError::Kind::device && snapshot.error().code == 0x02) {
            log("page button " + name + " is not divertable; left unchanged");
            return std::nullopt;
        }
        return stepFailure("page button " + name + " snapshot", snapshot.error());
    }
    const auto& reply = *snapshot;
    if (reply.size() < 20 || reply[4] != hi || reply[5] != lo) return std::string("Keypad returned an invalid control snapshot");
    std::vector<uint8_t> saved(reply.begin() + 4, reply.begin() + 20);
    {
        std::lock_guard guard(lock_);
        reprogSnapshot_[c] = saved;
        if (cancelTakeover_) return std::nullopt;
    }
    auto divert = hidpp_->call(r, 3, {hi, lo, static_cast<uint8_t>(reply[6] | 0x03), 0x00, 0x00}, 1, generation,
                               timing_.requestTimeout);
    if (!divert) return stepFailure("page button " + name + " divert", divert.error());
    log("page button " + name + " diverted (saved " + hexDump(std::span(saved).first(4), 20) + ")");
    return std::nullopt;
}

// ---- Keep-alive, input and brightness ----

std::optional<std::string> KeypadDevice::storeIndicesAndStartKeepAlive(const std::map<uint16_t, uint8_t>& features,
                                                                       uint64_t generation) {
    VAZADAR_DCHECK_ON(lifecycle_);
    auto find = [&](uint16_t id) -> std::optional<uint8_t> {
        auto it = features.find(id);
        if (it == features.end()) return std::nullopt;
        return it->second;
    };
    const auto keepAlive = find(keepAliveFeature);
    {
        std::lock_guard guard(lock_);
        indices_ = InputIndices{keepAlive, find(reprogFeature)};
        brightnessIndex_ = find(brightnessFeature);
        diag_.keepAliveIndex = keepAlive;
        diag_.reprogIndex = indices_.reprog;
        diag_.brightnessIndex = brightnessIndex_;
    }
    if (!keepAlive) {
        log("KEEP_ALIVE missing: the panel may revert to the Logi image after 3 s without frames");
        return std::nullopt;
    }
    if (auto failure = sendKeepAlive(1, generation, timing_.requestTimeout)) return failure;
    startKeepAliveTimer();
    return std::nullopt;
}

std::optional<std::string> KeypadDevice::sendKeepAlive(int retries, std::optional<uint64_t> generation, double timeout) {
    std::optional<uint8_t> index;
    {
        std::lock_guard guard(lock_);
        index = indices_.keepAlive;
    }
    if (!transport_->isOpen() || !index) return std::nullopt;
    auto result = hidpp_->call(*index, 1, {0x0B, 0xB8}, retries, generation, timeout);
    if (result) {
        std::lock_guard guard(lock_);
        ++diag_.keepAlivesSent;
        return std::nullopt;
    }
    {
        std::lock_guard guard(lock_);
        ++diag_.keepAliveFailures;
    }
    return stepFailure("keepalive", result.error());
}

void KeypadDevice::startKeepAliveTimer() {
    VAZADAR_DCHECK_ON(lifecycle_);
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    auto timer = keepAliveQueue_->repeating(timing_.keepAliveInterval, [weak] {
        auto self = weak.lock();
        if (!self) return;
        (void)self->sendKeepAlive(0, std::nullopt, self->timing_.keepAliveRequestTimeout);
        self->applyFrameRateSetting();
    });
    std::shared_ptr<QueueTimer> previous;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(keepAliveTimer_, timer);
    }
    if (previous) previous->cancel();
}

void KeypadDevice::applyFrameRateSetting() {
    if (!defaults_) return;
    int64_t fps = defaults_().value_or(30);
    writer_->setFPS(static_cast<int>(std::clamp<int64_t>(fps, 1, 30)));
}

void KeypadDevice::handleInputReport(const std::vector<uint8_t>& report) {
    if (hidpp_->handleInputReport(report)) return;
    InputIndices indices;
    {
        std::lock_guard guard(lock_);
        indices = indices_;
    }
    auto classified = classifyInputReport(report, indices);
    using R = KeypadInputReport;
    if (auto* ack = std::get_if<R::Ack>(&classified.value)) {
        writeErrorThrottle_->flush();
        noteSettleActivity(false);
        const uint64_t now = clock_->now();
        writer_->acks().record(ack->status, report.size() >= 5 ? (report[4] & 0x0F) : 0, now);
        writer_->extendResyncForAck(now);
    } else if (auto* keys = std::get_if<R::Keys>(&classified.value)) {
        auto held = keys->held;
        deliverPresses([held](PressTracker& p) { return p.update(held); });
    } else if (auto* pages = std::get_if<R::Pages>(&classified.value)) {
        auto held = pages->held;
        deliverPresses([held](PressTracker& p) { return p.update(held); });
    } else if (auto* status = std::get_if<R::DisplayStatus>(&classified.value)) {
        {
            std::lock_guard guard(lock_);
            ++diag_.statusEvents;
        }
        const uint8_t s = status->status;
        const char* meaning = s == 0xA0 ? "our image back" : s == 0xA1 ? "Logi image shown" : "unknown";
        log(fmt::format("display status {:02X} ({})", s, meaning));
        if (s == 0xA0 || s == 0xA1) {
            noteSettleActivity(true);
            writer_->noteDisplayOwnershipChange();
            if (writer_->onWork) writer_->onWork();
        }
    } else if (std::holds_alternative<R::KeepAliveExpired>(classified.value)) {
        {
            std::lock_guard guard(lock_);
            ++diag_.statusEvents;
        }
        log("device reports keepalive expired (" + hexDump(report, 6) + "); recovering");
        handleKeepAliveExpired();
    }
}

void KeypadDevice::deliverPresses(const std::function<std::vector<KeypadInputEvent>(PressTracker&)>& update) {
    std::vector<KeypadInputEvent> events;
    std::function<void(const KeypadInputEvent&)> callback;
    {
        std::lock_guard guard(lock_);
        if (!state_.isSeized()) return;
        events = update(press_);
        callback = onInput_;
    }
    if (!callback) return;
    for (const auto& event : events) callback(event);
}

void KeypadDevice::handleKeepAliveExpired() {
    if (!state().isSeized()) return;
    std::weak_ptr<KeypadDevice> weak = weak_from_this();
    keepAliveQueue_->async([weak] {
        if (auto self = weak.lock()) (void)self->sendKeepAlive(0, std::nullopt, self->timing_.keepAliveRequestTimeout);
    });
    writer_->redrawAll();
}

void KeypadDevice::noteSettleActivity(bool displayStatus) {
    bool moved = false;
    {
        std::lock_guard guard(lock_);
        if (connectedAt_ && waitingForSettle_ && (displayStatus || ownershipSettleUntil_ != 0)) {
            ownershipSettleUntil_ = satAdd(clock_->now(), nanosFromSeconds(timing_.connectionQuietInterval));
            moved = true;
        }
    }
    if (moved) runOnLifecycle([](KeypadDevice& d) { d.takeOver(); });
}

void KeypadDevice::setBrightness(double fraction) {
    if (std::isnan(fraction)) return;
    const double f = std::clamp(fraction, 0.0, 1.0);
    {
        std::lock_guard guard(lock_);
        desiredBrightness_ = f;
    }
    runOnLifecycle([f](KeypadDevice& d) {
        if (d.state().isSeized()) (void)d.writeBrightness(f, std::nullopt);
    });
}

std::optional<std::string> KeypadDevice::writeBrightness(double f, std::optional<uint64_t> generation) {
    VAZADAR_DCHECK_ON(lifecycle_);
    std::optional<uint8_t> index;
    std::optional<std::pair<uint16_t, uint16_t>> range;
    std::optional<uint16_t> original;
    {
        std::lock_guard guard(lock_);
        index = brightnessIndex_;
        range = brightnessRange_;
        original = originalBrightness_;
    }
    if (!index || !range || !original) return std::nullopt;
    const auto [lo, hi] = *range;
    const double scaled = std::round(std::clamp(f, 0.0, 1.0) * static_cast<double>(hi - lo)) + lo;
    const auto value = static_cast<uint16_t>(std::clamp(scaled, 0.0, 65535.0));
    {
        std::lock_guard guard(lock_);
        brightnessChanged_ = true;
    }
    auto result = hidpp_->call(*index, 2, {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)}, 1,
                               generation, timing_.requestTimeout);
    if (!result) return stepFailure("brightness write", result.error());
    return std::nullopt;
}

std::optional<std::string> KeypadDevice::snapshotBrightness(uint8_t b, uint64_t generation) {
    VAZADAR_DCHECK_ON(lifecycle_);
    auto info = hidpp_->call(b, 0, {}, 1, generation, timing_.requestTimeout);
    if (!info) return stepFailure("brightness range", info.error());
    if (info->size() < 10) return std::string("Keypad returned an invalid brightness range");
    const uint16_t maximum = be16(*info, 4), minimum = be16(*info, 8);
    if (minimum >= maximum) return std::string("Keypad returned an invalid brightness range");
    {
        std::lock_guard guard(lock_);
        brightnessRange_ = std::make_pair(minimum, maximum);
        if (cancelTakeover_) return std::nullopt;
    }
    auto current = hidpp_->call(b, 1, {}, 1, generation, timing_.requestTimeout);
    if (!current) return stepFailure("brightness snapshot", current.error());
    if (current->size() < 6) return "Keypad stopped responding during takeover: brightness snapshot: short reply";
    const uint16_t value = be16(*current, 4);
    {
        std::lock_guard guard(lock_);
        originalBrightness_ = value;
        brightnessChanged_ = false;
    }
    log("brightness at takeover: " + std::to_string(value));
    return std::nullopt;
}

std::optional<KeypadBrightnessReading> KeypadDevice::readBrightness() {
    std::optional<uint8_t> index;
    std::optional<std::pair<uint16_t, uint16_t>> range;
    std::optional<uint16_t> original;
    bool seized;
    {
        std::lock_guard guard(lock_);
        index = brightnessIndex_;
        range = brightnessRange_;
        original = originalBrightness_;
        seized = state_.isSeized();
    }
    if (!seized || !index) return std::nullopt;
    auto result = hidpp_->call(*index, 1, {}, 1, std::nullopt, timing_.requestTimeout);
    if (!result || result->size() < 6) return std::nullopt;
    KeypadBrightnessReading reading;
    reading.current = be16(*result, 4);
    if (range) {
        reading.minimum = range->first;
        reading.maximum = range->second;
    }
    reading.original = original;
    return reading;
}

KeypadDiagnosticsSnapshot KeypadDevice::diagnostics() {
    KeypadDiagnosticsSnapshot snapshot;
    {
        std::lock_guard guard(lock_);
        snapshot = diag_;
    }
    const auto counters = writer_->counters();
    snapshot.ackTimeouts = counters.ackTimeouts;
    snapshot.invalidImages = counters.invalidImages;
    snapshot.ackRealigns = counters.realigns;
    snapshot.writeErrors = counters.writeErrors;
    snapshot.imagesSent = counters.imagesSent;
    snapshot.ackLatencyP50 = writer_->ackLatencyMedian();
    return snapshot;
}

}  // namespace vazadar
