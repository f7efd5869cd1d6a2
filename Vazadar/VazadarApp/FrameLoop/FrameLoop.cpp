#include "Vazadar/VazadarApp/FrameLoop/FrameLoop.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "Vazadar/VazadarApp/FrameLoop/FrameLoopFrames.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopHoldProgress.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopRate.hpp"
#include "Vazadar/VazadarApp/FrameLoop/InertDetailTileWorker.hpp"
#include "Vazadar/VazadarApp/FrameLoop/InertPadStateProjector.hpp"
#include "Vazadar/VazadarApp/FrameLoop/InertPopoverPreviewRenderer.hpp"
#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadLayoutIdentity.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"

namespace vazadar {
namespace {

constexpr const char* modeLabel = "HID";
constexpr size_t renderTimeWindow = 64;
constexpr int phoneTileQuality = 80;

bool isBusy(SessionActivity activity) {
    switch (activity) {
    case SessionActivity::empty:
    case SessionActivity::idle:
    case SessionActivity::done:
    case SessionActivity::offline: return false;
    default: return true;
    }
}

bool isFocusLayout(const PadLayout& layout) {
    for (const auto& key : layout.keys)
        if (key.is<KeyContent::Focus>()) return true;
    return false;
}

uint64_t uptimeMicroseconds() {
    const double micros = monotonicSeconds() * 1e6;
    // A real uptime is finite, non-negative and far below 2^64.
    if (!(std::isfinite(micros) && micros >= 0 && micros < 18446744073709551616.0)) std::abort();
    return static_cast<uint64_t>(micros);
}

std::optional<std::vector<uint8_t>> encodeTile(const KeyExportImage& tile) {
    if (tile.width <= 0 || tile.height <= 0 || tile.bytesPerRow < tile.width * 4 ||
        static_cast<int64_t>(tile.rgba.size()) < tile.bytesPerRow * tile.height)
        return std::nullopt;
    std::vector<uint8_t> bgrx(static_cast<size_t>(tile.width * tile.height * 4));
    for (int64_t y = 0; y < tile.height; ++y) {
        const uint8_t* from = tile.rgba.data() + y * tile.bytesPerRow;
        uint8_t* to = bgrx.data() + y * tile.width * 4;
        for (int64_t x = 0; x < tile.width; ++x, from += 4, to += 4) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0xFF;
        }
    }
    return encodeJPEG(bgrx.data(), static_cast<int>(tile.width), static_cast<int>(tile.height),
                      static_cast<int>(tile.width * 4), phoneTileQuality);
}

}  // namespace

// MARK: - Construction

std::shared_ptr<FrameLoop> FrameLoop::create(std::shared_ptr<KeypadDeviceControlling> device,
                                             std::shared_ptr<KeypadRendering> renderer,
                                             std::shared_ptr<SessionTracking> tracker, Scheduling scheduling,
                                             std::string labelPrefix, Workers workers) {
    auto loop = std::shared_ptr<FrameLoop>(new FrameLoop(std::move(device), std::move(renderer), std::move(tracker),
                                                         std::move(scheduling), std::move(labelPrefix),
                                                         std::move(workers)));
    // A published session list ends a still spell at once.
    if (loop->tracker_)
        loop->trackerObserver_ = loop->tracker_->addObserver([weak = std::weak_ptr<FrameLoop>(loop)](const auto&) {
            if (auto self = weak.lock()) self->wake();
        });
    return loop;
}

FrameLoop::FrameLoop(std::shared_ptr<KeypadDeviceControlling> device, std::shared_ptr<KeypadRendering> renderer,
                     std::shared_ptr<SessionTracking> tracker, Scheduling scheduling, std::string labelPrefix,
                     Workers workers)
    : queue_(std::make_unique<SerialQueue>(labelPrefix + ".app.frame")),
      device_(std::move(device)),
      renderer_(std::move(renderer)),
      tracker_(std::move(tracker)),
      scheduling_(std::move(scheduling)) {
    detailTiles_ = workers.detailTiles ? std::move(workers.detailTiles) : std::make_unique<InertDetailTileWorker>();
    stateProjector_ =
        workers.stateProjector ? std::move(workers.stateProjector) : std::make_unique<InertPadStateProjector>();
    if (workers.popoverRenderer) {
        popoverRenderer_ = std::move(workers.popoverRenderer);
    } else {
        popoverRenderer_ = std::make_unique<InertPopoverPreviewRenderer>(
            []() -> std::unique_ptr<KeypadRendering> { return KeypadRendererFactory::make(Appearance::standard()); },
            2);
    }
    const Date now = scheduling_.now();
    shared_.lastInputAt = now;
    lastBusyAt_ = now;
    if (auto* hub = dynamic_cast<KeypadHubMotion*>(renderer_.get())) hub->setLegacyHubLayout(true);
}

FrameLoop::~FrameLoop() {
    if (trackerObserver_) tracker_->removeObserver(*trackerObserver_);
    if (cancelScheduledTick_) cancelScheduledTick_();
    queue_->stop();
}

void FrameLoop::setCallbacks(Callbacks callbacks) {
    queue_->sync([&] { callbacks_ = std::move(callbacks); });
}

// MARK: - Setters

void FrameLoop::stampInput() {
    const Date now = scheduling_.now();
    {
        std::lock_guard guard(lock_);
        shared_.lastInputAt = now;
    }
    wake();
}

void FrameLoop::setTuning(const Tuning& tuning) {
    bool fpsChanged;
    {
        std::lock_guard guard(lock_);
        fpsChanged = shared_.tuning.fps != tuning.fps;
        if (shared_.tuning.textHidden != tuning.textHidden) {
            shared_.questionPresented.reset();
            shared_.nativeDenyPresented.reset();
        }
        shared_.tuning = tuning;
    }
    wake();
    if (fpsChanged) {
        queue_->async([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->reschedule(true);
        });
    }
}

void FrameLoop::setMode(Mode mode) {
    bool mirror;
    {
        std::lock_guard guard(lock_);
        mirror = shared_.popoverMirrorWanted;
    }
    popoverRenderer_->setVisible(mode != Mode::off && mirror);
    queue_->async([weak = weak_from_this(), mode] {
        if (auto self = weak.lock()) self->changeMode(mode);
    });
}

void FrameLoop::setPreviewWanted(bool wanted) {
    bool changed;
    {
        std::lock_guard guard(lock_);
        changed = shared_.previewWanted != wanted;
        shared_.previewWanted = wanted;
    }
    if (!changed) return;
    queue_->async([weak = weak_from_this(), wanted] {
        auto self = weak.lock();
        if (!self) return;
        if (wanted) {
            self->markAllPreviewDirty();
            self->previewNeedsComposite_ = true;
        }
        self->reschedule(true);
    });
}

void FrameLoop::setPaneDemand(bool wanted) {
    popoverRenderer_->setVisible(wanted);
    bool changed;
    {
        std::lock_guard guard(lock_);
        changed = shared_.popoverMirrorWanted != wanted;
        shared_.popoverMirrorWanted = wanted;
    }
    if (!changed) return;
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->reschedule(true);
    });
}

void FrameLoop::setPaneStateOnly(bool stateOnly) {
    bool changed;
    {
        std::lock_guard guard(lock_);
        changed = shared_.paneStateOnly != stateOnly;
        shared_.paneStateOnly = stateOnly;
    }
    if (!changed) return;
    queue_->async([weak = weak_from_this(), stateOnly] {
        auto self = weak.lock();
        if (!self) return;
        if (!stateOnly) self->lastPaneStateKey_.reset();
        self->keyRendersWanted(stateOnly, !self->lastPaneStateKey_);
    });
}

void FrameLoop::setPaneMaxFPS(std::optional<int64_t> fps) {
    bool reschedule;
    {
        std::lock_guard guard(lock_);
        std::optional<int64_t> stored;
        if (fps) stored = FrameLoopRate::clampPaneMax(*fps);
        reschedule = !((stored && shared_.paneMaxFPS && *stored == *shared_.paneMaxFPS) ||
                       (!stored && !shared_.paneMaxFPS));
        shared_.paneMaxFPS = stored;
    }
    if (!reschedule) return;
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->reschedule(true);
    });
}

void FrameLoop::requestPaneImmediate(bool force) {
    {
        std::lock_guard guard(lock_);
        ++shared_.paneImmediateGeneration;
        shared_.paneImmediatePending = true;
        if (force) shared_.paneForcePublish = true;
    }
    tickNow();
}

void FrameLoop::setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout) {
    detailTiles_->setPopoverLayout(std::move(layout));
    redrawForNewLayouts();
}

void FrameLoop::setPopoverSize(std::optional<PopoverSize> size) {
    if (detailTiles_->popoverSize() == size) return;
    detailTiles_->setPopoverSize(size);
    redrawForNewLayouts();
}

void FrameLoop::setPhoneImageKeys(DetailTileWorker::ImageKeys keys) {
    if (detailTiles_->phoneImageKeys() == keys) return;
    detailTiles_->setPhoneImageKeys(std::move(keys));
    redrawForNewLayouts();
}

void FrameLoop::setPaneOutput(DetailTileWorker::PaneCallback onPane, bool encodeOnStateChangeOnly) {
    detailTiles_->setPaneEncodeOnStateChangeOnly(encodeOnStateChangeOnly);
    detailTiles_->setPaneOutput(std::move(onPane));
}

void FrameLoop::setPhoneWanted(bool wanted) {
    {
        std::lock_guard guard(lock_);
        shared_.phoneWanted = wanted;
    }
    stampInput();
}

void FrameLoop::setPhoneStateWanted(bool wanted) {
    {
        std::lock_guard guard(lock_);
        shared_.phoneStateWanted = wanted;
    }
    stampInput();
}

void FrameLoop::setPhoneLayouts(std::unordered_set<PadTileLayout> layouts) {
    std::unordered_set<PadTileLayout> rects;
    for (const auto& layout : layouts)
        if (layout.kind() == PadTileLayout::Kind::rect2x4) rects.insert(layout);
    {
        std::lock_guard guard(lock_);
        shared_.phoneLayouts = std::move(layouts);
    }
    detailTiles_->setPhoneLayouts(std::move(rects));
    redrawForNewLayouts();
}

// Layouts changed: every preview is redrawn and whether keys are rendered is asked again.
void FrameLoop::redrawForNewLayouts() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->markAllPreviewDirty();
        bool stateOnly;
        {
            std::lock_guard guard(self->lock_);
            stateOnly = self->shared_.paneStateOnly;
        }
        self->keyRendersWanted(stateOnly, !self->lastPaneStateKey_);
    });
}

void FrameLoop::setSessionKeyFramesWanted(bool wanted) {
    {
        std::lock_guard guard(lock_);
        shared_.sessionKeyFramesWanted = wanted;
    }
    queue_->async([weak = weak_from_this(), wanted] {
        auto self = weak.lock();
        if (!self) return;
        bool stateOnly, previewWanted;
        {
            std::lock_guard guard(self->lock_);
            stateOnly = self->shared_.paneStateOnly;
            previewWanted = self->shared_.previewWanted;
        }
        self->keyRendersWanted(stateOnly, !self->lastPaneStateKey_);
        if (wanted) {
            self->markAllPreviewDirty();
            return;
        }
        const auto& tiles = *self->detailTiles_;
        if (!previewWanted && !tiles.popoverLayout() && !tiles.popoverSize() && !tiles.needsKeyImages())
            self->keyImages_ = {};
    });
}

void FrameLoop::setTypefaces(std::optional<TypefacePreset> desktopMobile, std::optional<TypefacePreset> keypad) {
    detailTiles_->setDesktopMobileTypeface(desktopMobile);
    popoverRenderer_->setTypeface(desktopMobile);
    queue_->async([weak = weak_from_this(), desktopMobile, keypad] {
        if (auto self = weak.lock()) self->changeTypefaces(desktopMobile, keypad);
    });
}

void FrameLoop::setDetailTileLooks(DetailTileLooks looks) {
    std::lock_guard guard(lock_);
    shared_.detailTileLooks = looks;
}

void FrameLoop::setDemoClock(DemoClock clock) {
    {
        std::lock_guard guard(lock_);
        shared_.demoClock = std::move(clock);
    }
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->stampInput();
    });
}

void FrameLoop::setComposerStateProvider(PadStateRequest::ComposerState provider) {
    {
        std::lock_guard guard(lock_);
        shared_.composerStateProvider = std::move(provider);
    }
    stampInput();
}

void FrameLoop::setPadMode(PadMode mode) {
    {
        std::lock_guard guard(lock_);
        shared_.mode = std::move(mode);
        ++shared_.navigationRevision;
    }
    stampInput();
}

void FrameLoop::setPage(int64_t page) {
    {
        std::lock_guard guard(lock_);
        shared_.page = std::max<int64_t>(page, 0);
        ++shared_.navigationRevision;
    }
    stampInput();
}

void FrameLoop::setTopics(std::optional<TopicPresentation> topics, int64_t page, std::vector<SessionSnapshot> sessions) {
    {
        std::lock_guard guard(lock_);
        shared_.topics = std::move(topics);
        shared_.page = std::max<int64_t>(page, 0);
        shared_.topicSessions = std::move(sessions);
        ++shared_.navigationRevision;
    }
    stampInput();
}

void FrameLoop::setOverlay(PadLayout layout, double duration) {
    const double now = scheduling_.now().secondsSinceReferenceDate;
    {
        std::lock_guard guard(lock_);
        shared_.overlay = Overlay{std::move(layout), now + duration};
        shared_.questionPresented.reset();
        shared_.nativeDenyPresented.reset();
    }
    stampInput();
}

void FrameLoop::setQuestionView(std::optional<QuestionViewState> state) {
    {
        std::lock_guard guard(lock_);
        if (!FrameLoopHoldProgress::sameQuestion(shared_.questionView, state)) shared_.questionPresented.reset();
        if (state && state->feedback) shared_.sendHoldStart.reset();
        shared_.questionView = std::move(state);
    }
    wake();
}

void FrameLoop::setSceneQuestionView(std::optional<QuestionViewState> state) {
    {
        std::lock_guard guard(lock_);
        if (!FrameLoopHoldProgress::sameQuestion(shared_.sceneQuestionView, state)) shared_.questionPresented.reset();
        shared_.sceneQuestionView = std::move(state);
    }
    stampInput();
}

void FrameLoop::setSceneApproval(std::optional<ApprovalKeyState> state) {
    {
        std::lock_guard guard(lock_);
        shared_.sceneApproval = state;
    }
    stampInput();
}

void FrameLoop::setAllowHold(bool held) {
    const double now = scheduling_.now().secondsSinceReferenceDate;
    {
        std::lock_guard guard(lock_);
        shared_.allowHoldStart = held ? std::optional<double>(now) : std::nullopt;
    }
    stampInput();
}

void FrameLoop::setSendHold(bool held) {
    const double now = scheduling_.now().secondsSinceReferenceDate;
    {
        std::lock_guard guard(lock_);
        shared_.sendHoldStart = held ? std::optional<double>(now) : std::nullopt;
    }
    stampInput();
}

void FrameLoop::showApprovalFeedback(ApprovalFeedback feedback, double duration) {
    const double now = scheduling_.now().secondsSinceReferenceDate;
    {
        std::lock_guard guard(lock_);
        shared_.allowHoldStart.reset();
        shared_.approvalFeedback = std::pair{feedback, now + duration};
    }
    stampInput();
}

void FrameLoop::clearHolds() {
    {
        std::lock_guard guard(lock_);
        shared_.allowHoldStart.reset();
        shared_.approvalFeedback.reset();
        shared_.sendHoldStart.reset();
    }
    stampInput();
}

// MARK: - Queries

std::optional<std::pair<std::string, PendingApprovalInfo>> FrameLoop::presentedNativeDeny() {
    const auto presented = device_->presentedHashes();
    if (!presented || presented->size() != 9) return std::nullopt;
    const double now = scheduling_.now().secondsSinceReferenceDate;
    std::lock_guard guard(lock_);
    const auto& record = shared_.nativeDenyPresented;
    if (!record) return std::nullopt;
    const auto* focus = shared_.mode.as<PadMode::Focus>();
    if (!focus || focus->uid != record->uid) return std::nullopt;
    if (shared_.tuning.textHidden) return std::nullopt;
    if (shared_.overlay && shared_.overlay->until > now) return std::nullopt;
    const auto& shown = (*presented)[6];
    if (!shown || std::find(record->hashes.begin(), record->hashes.end(), *shown) == record->hashes.end())
        return std::nullopt;
    return std::pair{record->uid, record->request};
}

std::optional<Date> FrameLoop::questionPickAllowedAt(const QuestionViewState& state) {
    const uint64_t continuity = device_->continuity();
    const auto presented = device_->presentedHashes();
    const double now = scheduling_.now().secondsSinceReferenceDate;
    std::lock_guard guard(lock_);
    if (!FrameLoopFrames::allNinePresent(presented)) shared_.nativeDenyPresented.reset();
    auto& record = shared_.questionPresented;
    if (record && record->continuity != continuity) record.reset();
    const auto* focus = shared_.mode.as<PadMode::Focus>();
    if (!focus || focus->uid != state.uid || shared_.tuning.textHidden) return std::nullopt;
    if (shared_.overlay && shared_.overlay->until > now) return std::nullopt;
    if (!record || !FrameLoopHoldProgress::sameQuestion(record->state, state)) return std::nullopt;
    return record->at.addingTimeInterval(0.3);
}

FrameLoop::PlanInfo FrameLoop::plan() const {
    std::lock_guard guard(lock_);
    return shared_.plan;
}

PadMode FrameLoop::padMode() const {
    std::lock_guard guard(lock_);
    return shared_.mode;
}

int64_t FrameLoop::page() const {
    std::lock_guard guard(lock_);
    return shared_.page;
}

FrameLoop::Tuning FrameLoop::tuning() const {
    std::lock_guard guard(lock_);
    return shared_.tuning;
}

Date FrameLoop::lastInputAt() const {
    std::lock_guard guard(lock_);
    return shared_.lastInputAt;
}

FrameLoop::Metrics FrameLoop::metrics() const {
    std::lock_guard guard(lock_);
    return shared_.metrics;
}

std::optional<HubSummary> FrameLoop::displayedHub() const {
    std::lock_guard guard(lock_);
    return shared_.displayedHub;
}

FrameLoop::WorkCounts FrameLoop::workCounts() {
    return queue_->sync([this] { return counts_; });
}

FrameLoop::PadCapture FrameLoop::capture() {
    VAZADAR_DCHECK_ON(queue_);
    PadCapture capture;
    capture.driving = loopMode_ == Mode::drive;
    if (capture.driving) capture.jpegs = lastJPEG_;
    capture.layout = lastLayout_;
    std::lock_guard guard(lock_);
    capture.plan = shared_.plan;
    return capture;
}

// MARK: - Lifecycle

void FrameLoop::changeMode(Mode mode) {
    VAZADAR_DCHECK_ON(queue_);
    if (mode == loopMode_) return;
    const Mode old = loopMode_;
    loopMode_ = mode;
    questionPresentationFrame_.reset();
    nativeDenyFrame_.reset();
    {
        std::lock_guard guard(lock_);
        shared_.questionPresented.reset();
        shared_.nativeDenyPresented.reset();
    }
    if (old == Mode::drive || mode == Mode::drive) renderer_->invalidateAll();
    still_ = false;
    stillFlag_ = false;
    quietSince_.reset();
    reschedule(true);
}

void FrameLoop::stop() {
    assert(!queue_->isCurrent());
    popoverRenderer_->setVisible(false);
    queue_->sync([this] {
        loopMode_ = Mode::off;
        {
            std::lock_guard guard(lock_);
            shared_.nativeDenyPresented.reset();
        }
        if (cancelScheduledTick_) cancelScheduledTick_();
        cancelScheduledTick_ = nullptr;
        interval_ = 0;
    });
}

void FrameLoop::suspend() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->suspended_) return;
        self->suspended_ = true;
        if (self->loopMode_ == Mode::drive) {
            self->dimmedForSleep_ = true;
            self->tick();
        }
        if (self->cancelScheduledTick_) self->cancelScheduledTick_();
        self->cancelScheduledTick_ = nullptr;
        self->interval_ = 0;
    });
}

void FrameLoop::resume() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->suspended_) return;
        self->suspended_ = false;
        self->dimmedForSleep_ = false;
        self->renderer_->invalidateAll();
        self->still_ = false;
        self->stillFlag_ = false;
        self->quietSince_.reset();
        self->reschedule(true);
    });
}

void FrameLoop::tickNow() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (self && self->loopMode_ != Mode::off && !self->suspended_) self->tick();
    });
}

void FrameLoop::reschedule(bool force) {
    VAZADAR_DCHECK_ON(queue_);
    if (loopMode_ == Mode::off || suspended_) {
        if (cancelScheduledTick_) cancelScheduledTick_();
        cancelScheduledTick_ = nullptr;
        interval_ = 0;
        return;
    }
    int64_t fps;
    bool idle, mirror, preview;
    std::optional<int64_t> paneMax;
    {
        std::lock_guard guard(lock_);
        fps = shared_.tuning.fps;
        idle = shared_.metrics.idle;
        mirror = shared_.popoverMirrorWanted;
        preview = shared_.previewWanted;
        paneMax = shared_.paneMaxFPS;
    }
    int64_t rate = FrameLoopRate::pick(loopMode_, fps, idle, mirror, preview, paneMax);
    if (still_) rate = std::min(rate, FrameLoopRate::still);
    const double interval = 1.0 / static_cast<double>(rate);
    if (!force && cancelScheduledTick_ && std::abs(interval_ - interval) < FrameLoopRate::intervalKeep) return;
    if (cancelScheduledTick_) cancelScheduledTick_();
    cancelScheduledTick_ = scheduling_.start(*queue_, interval, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->tick();
    });
    interval_ = interval;
    std::lock_guard guard(lock_);
    shared_.metrics.effectiveFPS = rate;
}

void FrameLoop::changeTypefaces(std::optional<TypefacePreset> desktopMobile, std::optional<TypefacePreset> keypad) {
    VAZADAR_DCHECK_ON(queue_);
    const bool desktopChanged = !typefacesSet_ || !desktopMobileTypeface_ || desktopMobileTypeface_ != desktopMobile;
    const bool keypadChanged = !typefacesSet_ || keypadTypeface_ != keypad;
    if (typefacesSet_ && !desktopChanged && !keypadChanged) return;
    typefacesSet_ = true;
    desktopMobileTypeface_ = desktopMobile;
    keypadTypeface_ = keypad;
    if (keypadChanged) {
        if (auto* switching = dynamic_cast<KeypadTypefaceSwitching*>(renderer_.get()))
            switching->setKeypadTypeface(keypad);
        renderer_->invalidateAll();
        markAllPreviewDirty();
        previewNeedsComposite_ = true;
    }
    if (desktopChanged && phoneRenderer_) {
        if (auto* switching = dynamic_cast<KeypadTypefaceSwitching*>(phoneRenderer_.get()))
            switching->setKeypadTypeface(desktopMobile);
    }
    if (loopMode_ == Mode::off || suspended_) return;
    if (!keypadChanged && !showsDesktopMobileTiles()) return;
    stampInput();
    tick();
}

bool FrameLoop::showsDesktopMobileTiles() {
    if (detailTiles_->popoverLayout() || detailTiles_->popoverSize() || detailTiles_->needsKeyImages()) return true;
    std::lock_guard guard(lock_);
    return shared_.phoneWanted || shared_.popoverMirrorWanted || shared_.previewWanted;
}

void FrameLoop::markAllPreviewDirty() {
    for (int64_t key = 0; key < 9; ++key) dirtyPreview_.insert(key);
}

bool FrameLoop::keyRendersWanted(bool paneStateOnly, bool paneChanged) {
    bool answer = false;
    const bool hasSize = detailTiles_->popoverSize().has_value();
    const bool hasLayout = detailTiles_->popoverLayout().has_value();
    if (hasSize || (hasLayout && !(paneStateOnly && !paneChanged))) {
        answer = true;
    } else {
        bool phones;
        std::unordered_set<PadTileLayout> layouts;
        {
            std::lock_guard guard(lock_);
            phones = shared_.phoneWanted;
            layouts = shared_.phoneLayouts;
        }
        if (phones) {
            const auto keys = detailTiles_->phoneImageKeys();
            for (const auto& layout : layouts) {
                if (layout.kind() != PadTileLayout::Kind::rect2x4) continue;
                auto it = keys.find(layout);
                if (it == keys.end() || !it->second.empty()) answer = true;
            }
        }
    }
    if (auto* sharing = dynamic_cast<KeypadOrbFrameSharing*>(renderer_.get())) {
        bool frames;
        {
            std::lock_guard guard(lock_);
            frames = shared_.sessionKeyFramesWanted;
        }
        sharing->setOrbFramesWanted(answer || frames);
    }
    return answer;
}

void FrameLoop::recordRenderTime(double seconds) {
    ++framesRendered_;
    if (renderTimes_.size() >= renderTimeWindow)
        renderTimes_.erase(renderTimes_.begin(), renderTimes_.begin() + static_cast<ptrdiff_t>(renderTimes_.size() - renderTimeWindow + 1));
    renderTimes_.push_back(seconds);
    if (framesRendered_ % 15 != 0) return;
    auto sorted = renderTimes_;
    std::sort(sorted.begin(), sorted.end());
    std::lock_guard guard(lock_);
    shared_.metrics.renderP50 = sorted[sorted.size() / 2];
    shared_.metrics.framesRendered = framesRendered_;
}

// MARK: - Tick

void FrameLoop::tick(std::optional<Date> now) {
    VAZADAR_DCHECK_ON(queue_);
    if (loopMode_ == Mode::off) return;
    auto frame = planFrame(now ? *now : scheduling_.now());
    if (!frame) return;
    const bool quiet = renderAndDeliver(*frame);
    noteStillness(frame->now, quiet);
}

void FrameLoop::noteStillness(Date now, bool quiet) {
    if (!quiet) {
        quietSince_.reset();
        if (still_) leaveStill();
        return;
    }
    if (!quietSince_) quietSince_ = now;
    if (still_ || now.timeIntervalSince(*quietSince_) < FrameLoopRate::stillAfter) return;
    still_ = true;
    stillFlag_ = true;
    reschedule(false);
}

void FrameLoop::wake() {
    if (!stillFlag_.load()) return;
    queue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->leaveStill();
    });
}

void FrameLoop::leaveStill() {
    VAZADAR_DCHECK_ON(queue_);
    quietSince_.reset();
    if (!still_) return;
    still_ = false;
    stillFlag_ = false;
    reschedule(false);
}

std::optional<FrameLoop::Frame> FrameLoop::planFrame(Date now) {
    Frame frame;
    frame.now = now;
    frame.t = now.secondsSinceReferenceDate;
    const double t = frame.t;
    ++counts_.presentationTicks;
    std::vector<SessionSnapshot> trackerSessions = tracker_->sessions();

    auto& snap = frame.snapshot;
    std::optional<ApprovalKeyState> approval;
    DemoClock demoClock;
    {
        std::lock_guard guard(lock_);
        snap.page = shared_.page;
        snap.mode = shared_.mode;
        snap.tuning = shared_.tuning;
        snap.overlay = shared_.overlay;
        snap.lastInputAt = shared_.lastInputAt;
        snap.previewWanted = shared_.previewWanted;
        snap.navigationRevision = shared_.navigationRevision;
        snap.topics = shared_.topics;
        snap.topicSessions = shared_.topicSessions;
        approval = FrameLoopHoldProgress::approvalKeyState(t, shared_.sceneApproval, shared_.approvalFeedback,
                                                           shared_.allowHoldStart);
        demoClock = shared_.demoClock;
    }
    frame.sessions = snap.topics ? snap.topicSessions : std::move(trackerSessions);
    if (demoClock) frame.demoClock = demoClock(t);

    for (const auto& session : frame.sessions) {
        if (isBusy(session.activity)) {
            lastBusyAt_ = now;
            break;
        }
    }
    const int64_t minutes = snap.tuning.idleDimMinutes;
    const Date since = std::max(snap.lastInputAt, lastBusyAt_, [](Date a, Date b) { return a < b; });
    const bool idle = minutes >= 1 && static_cast<double>(minutes) * 60 < now.timeIntervalSince(since);
    bool idleChanged;
    {
        std::lock_guard guard(lock_);
        idleChanged = shared_.metrics.idle != idle;
        shared_.metrics.idle = idle;
    }
    if (idleChanged) reschedule(false);

    // The renderer's appearance follows the tuning; brightness dims the orbs, never the backlight.
    const Appearance current = renderer_->appearance();
    const auto& tuning = snap.tuning;
    Appearance wanted = tuning.appearance(current);
    wanted.brightness = tuning.orbBrightness * (idle ? 0.55 : 1.0) * (dimmedForSleep_ ? 0.25 : 1.0);
    if (!(wanted == current)) renderer_->setAppearance(wanted);
    frame.appearance = wanted;

    if (auto* hub = dynamic_cast<KeypadHubMotion*>(renderer_.get())) {
        bool flights;
        {
            std::lock_guard guard(lock_);
            flights = shared_.detailTileLooks.flights;
        }
        if (hub->hubReduceMotion() != !flights) hub->setHubReduceMotion(!flights);
    }

    frame.overlayInForce = snap.overlay && t < snap.overlay->until;
    if (frame.overlayInForce) {
        frame.layout = snap.overlay->layout;
    } else {
        if (snap.overlay) {
            {
                std::lock_guard guard(lock_);
                // A newer overlay set meanwhile stays.
                if (shared_.overlay && shared_.overlay->until == snap.overlay->until) shared_.overlay.reset();
            }
            renderer_->invalidateAll();
        }
        std::optional<QuestionViewState> question;
        {
            std::lock_guard guard(lock_);
            question = FrameLoopHoldProgress::questionView(t, shared_.sceneQuestionView, shared_.questionView,
                                                           shared_.sendHoldStart);
        }
        auto tracker = tracker_;
        PadPlan plan = PadLayoutPlanner::plan(
            frame.sessions, snap.page, snap.mode, modeLabel, approval, question,
            std::optional<PadLayoutPlanner::AgentSet>(tuning.keypadAnswerAgents), snap.topics,
            [tracker](const PendingApprovalInfo& info) { return tracker->canDecideApproval(info); });
        if (question && !question->feedback && !tuning.textHidden) {
            const auto* focus = plan.layout.mode.as<PadMode::Focus>();
            if (focus && focus->uid == question->uid) frame.shownQuestion = question;
        }
        PlanInfo info{plan.page, plan.pageCount, plan.layout.mode};
        bool planChanged;
        {
            std::lock_guard guard(lock_);
            // A navigation setter overtook this plan: drop it whole.
            if (shared_.navigationRevision != snap.navigationRevision) return std::nullopt;
            planChanged = !(shared_.plan == info);
            shared_.plan = info;
            if (shared_.page != plan.page) shared_.page = plan.page;
            if (!(shared_.mode == plan.layout.mode)) shared_.mode = plan.layout.mode;
        }
        if (planChanged && callbacks_.onPlanChange) callbacks_.onPlanChange(info);
        frame.layout = std::move(plan.layout);
    }

    updateNativeDenyCandidate(frame);
    lastLayout_ = frame.layout;
    PlanInfo committed;
    {
        std::lock_guard guard(lock_);
        const auto* hub = frame.layout.keys.size() > 8 ? frame.layout.keys[8].as<KeyContent::Hub>() : nullptr;
        shared_.displayedHub = hub ? std::optional<HubSummary>(hub->summary) : std::nullopt;
        committed = shared_.plan;
    }
    frame.published = PadPlan(frame.layout, snap.topics, committed.page, committed.pageCount);
    if (!publishedLayout_ || !(*publishedLayout_ == frame.published)) {
        publishedLayout_ = frame.published;
        if (callbacks_.onLayoutChange) callbacks_.onLayoutChange(frame.published);
    }
    frame.identity = padLayoutIdentity(frame.layout, snap.topics);
    publishPhoneState(frame);
    return frame;
}

void FrameLoop::publishPhoneState(const Frame& frame) {
    const auto& snap = frame.snapshot;
    PadStateRequest request;
    {
        std::lock_guard guard(lock_);
        if (!shared_.phoneStateWanted) return;
        if (snap.overlay && frame.t < snap.overlay->until) return;
        request.allowHoldStart = shared_.allowHoldStart;
        request.sendHoldStart = shared_.sendHoldStart;
        if (auto provider = shared_.composerStateProvider)
            request.composerState = [provider](const SessionSnapshot& session) { return provider(session); };
    }
    if (isFocusLayout(frame.layout) || snap.topics)
        request.hub = PadLayoutPlanner::hubSummary(frame.sessions, frame.published.page, modeLabel, snap.topics);
    request.plan = frame.published;
    request.sessions = frame.sessions;
    request.appearance = popoverAppearance(frame.appearance);
    request.time = frame.t;
    request.layoutIdentity = frame.identity;
    auto output = stateProjector_->project(request);
    if (!output) return;
    ++counts_.statePublications;
    if (callbacks_.onPhoneState) callbacks_.onPhoneState(*output);
}

Appearance FrameLoop::popoverAppearance(const Appearance& wanted) {
    Appearance appearance = wanted;
    std::unordered_map<AgentKind, std::vector<uint8_t>> icons;
    {
        std::lock_guard guard(lock_);
        icons = shared_.tuning.popoverProviderIconPNGs;
    }
    for (auto& [agent, png] : icons) appearance.providerIconPNGs[agent] = std::move(png);
    return appearance;
}

void FrameLoop::updateNativeDenyCandidate(const Frame& frame) {
    std::optional<NativeDenyCandidate> candidate;
    const auto& keys = frame.layout.keys;
    if (keys.size() > 6 && !frame.snapshot.tuning.textHidden && !frame.overlayInForce) {
        const KeyContent* key = &keys[6];
        const auto* six = keys[6].as<KeyContent::Focus>();
        if (!(six && six->part.is<FocusPart::ApproveDeny>())) key = keys.size() > 8 ? &keys[8] : nullptr;
        const auto* focus = key ? key->as<KeyContent::Focus>() : nullptr;
        if (focus) {
            bool shown = false;
            if (const auto* deny = focus->part.as<FocusPart::ApproveDeny>()) shown = !deny->state.feedback;
            else if (const auto* allow = focus->part.as<FocusPart::ApproveAllow>()) shown = !allow->state.feedback;
            const auto& session = focus->session;
            const auto& approval = session.pendingApproval;
            if (shown && session.agent == AgentKind::codex && session.canAnswerApproval() && approval &&
                (approval->desktopTarget || approval->appServerTarget))
                candidate = NativeDenyCandidate{session.uid(), *approval};
        }
    }
    if (candidate == nativeDenyCandidate_) return;
    nativeDenyCandidate_ = std::move(candidate);
    nativeDenyFrame_.reset();
    {
        std::lock_guard guard(lock_);
        shared_.nativeDenyPresented.reset();
    }
    renderer_->invalidateAll();
}

void FrameLoop::confirmPresentation(const Frame& frame) {
    if (questionPresentationFrame_ &&
        !FrameLoopHoldProgress::sameQuestion(questionPresentationFrame_->state, frame.shownQuestion))
        questionPresentationFrame_.reset();
    const uint64_t continuity = device_->continuity();
    const auto presented = device_->presentedHashes();
    {
        std::lock_guard guard(lock_);
        if (!FrameLoopFrames::allNinePresent(presented)) shared_.nativeDenyPresented.reset();
        if (shared_.questionPresented && shared_.questionPresented->continuity != continuity)
            shared_.questionPresented.reset();
    }
    if (questionPresentationFrame_ && frame.shownQuestion) {
        bool unconfirmed;
        {
            std::lock_guard guard(lock_);
            unconfirmed = !shared_.questionPresented;
        }
        if (unconfirmed && FrameLoopFrames::matchesKeypad(questionPresentationFrame_->images, presented)) {
            const Date at = scheduling_.now();
            {
                std::lock_guard guard(lock_);
                const auto& current = shared_.sceneQuestionView ? shared_.sceneQuestionView : shared_.questionView;
                if (FrameLoopHoldProgress::sameQuestion(current, frame.shownQuestion))
                    shared_.questionPresented = QuestionPresented{*frame.shownQuestion, at, continuity};
            }
            questionPresentationFrame_.reset();
            renderer_->invalidateAll();
        }
    }
    if (nativeDenyFrame_ && presented && presented->size() == 9 &&
        FrameLoopFrames::matchesKeypad(nativeDenyFrame_->images, presented)) {
        std::vector<int64_t> hashes;
        for (const auto& image : FrameLoopFrames::denyKeyImages(nativeDenyFrame_->images))
            hashes.push_back(image.contentHash);
        {
            std::lock_guard guard(lock_);
            shared_.nativeDenyPresented = NativeDenyPresented{nativeDenyFrame_->uid, nativeDenyFrame_->request, hashes};
        }
        nativeDenyFrame_.reset();
        renderer_->invalidateAll();
    }
    if (presented && presented->size() == 9 && (*presented)[6]) {
        const int64_t shown = *(*presented)[6];
        std::lock_guard guard(lock_);
        if (auto& record = shared_.nativeDenyPresented) {
            auto it = std::find(record->hashes.begin(), record->hashes.end(), shown);
            if (it != record->hashes.end() && it != record->hashes.begin())
                record->hashes.erase(record->hashes.begin(), it);
        }
    }
}

std::vector<KeyImage> FrameLoop::renderPass(const Frame& frame) {
    const double start = monotonicSeconds();
    ++counts_.rendererPasses;
    for (const auto& key : frame.layout.keys)
        if (key.is<KeyContent::Session>()) ++counts_.sessionKeyOpportunities;
    std::vector<KeyImage> images;
    auto* raster = dynamic_cast<KeypadRasterRendering*>(renderer_.get());
    if (loopMode_ != Mode::drive && rasterOnlyWithoutKeypad_ && raster) {
        for (int64_t key : raster->renderRaster(frame.layout, frame.demoClock, frame.t)) {
            rasterKeys_.insert(key);
            dirtyPreview_.insert(key);
            previewNeedsComposite_ = true;
        }
    } else {
        images = renderer_->render(frame.layout, frame.demoClock, frame.t);
    }
    recordRenderTime(monotonicSeconds() - start);
    return images;
}

bool FrameLoop::renderAndDeliver(Frame& frame) {
    const auto& snap = frame.snapshot;
    bool paneStateOnly, immediatePending, forcePublish, sessionKeyFramesWanted, otherDemand;
    uint64_t immediateGeneration;
    {
        std::lock_guard guard(lock_);
        // Phones, panes, previews, held keys and timed overlays want every frame.
        otherDemand = shared_.phoneWanted || shared_.phoneStateWanted || shared_.popoverMirrorWanted ||
                      shared_.previewWanted || shared_.allowHoldStart || shared_.sendHoldStart ||
                      shared_.approvalFeedback || shared_.overlay || shared_.paneImmediatePending ||
                      shared_.demoClock;
        paneStateOnly = shared_.paneStateOnly;
        immediatePending = shared_.paneImmediatePending;
        forcePublish = shared_.paneForcePublish;
        immediateGeneration = shared_.paneImmediateGeneration;
        sessionKeyFramesWanted = shared_.sessionKeyFramesWanted;
    }
    std::optional<PaneStateKey> paneKey;
    bool paneChanged = false;
    if (paneStateOnly) {
        paneKey = PaneStateKey{frame.published, frame.appearance, detailTiles_->popoverLayout(), desktopMobileTypeface_};
        paneChanged = immediatePending || !lastPaneStateKey_ || !(*paneKey == *lastPaneStateKey_);
    } else {
        lastPaneStateKey_.reset();
    }
    const bool keyRenders = keyRendersWanted(paneStateOnly, paneChanged);

    bool rendered = true;
    switch (loopMode_) {
    case Mode::planOnly: rendered = paneChanged && keyRenders; break;
    case Mode::phoneOnly: rendered = keyRenders || snap.previewWanted; break;
    default: break;
    }
    if (loopMode_ == Mode::planOnly && !rendered) {
        rasterWasWanted_ = false;
        if (sessionKeyFramesWanted && callbacks_.onSessionKeyFrames)
            callbacks_.onSessionKeyFrames(SessionKeyFrames{frame.published, {}, frame.t, frame.appearance, false});
        return false;
    }
    if (rendered && !rasterWasWanted_) renderer_->invalidateAll();
    rasterWasWanted_ = rendered;

    // Presentation proof, then what this frame submits.
    confirmPresentation(frame);
    const bool driving = loopMode_ == Mode::drive;
    bool needDeny, needQuestion;
    {
        std::lock_guard guard(lock_);
        needDeny = nativeDenyCandidate_ && driving && !shared_.nativeDenyPresented;
        needQuestion = frame.shownQuestion && driving && !shared_.questionPresented;
    }
    bool presentationPending = needQuestion;
    std::vector<KeyImage> images;
    if (rendered) {
        if (needDeny && nativeDenyFrame_) {
            images = nativeDenyFrame_->images;
            presentationPending = needQuestion;
        } else if (needQuestion && questionPresentationFrame_) {
            images = questionPresentationFrame_->images;
            presentationPending = true;
        } else {
            if (needDeny || needQuestion) renderer_->invalidateAll();
            images = renderPass(frame);
            if (needQuestion) {
                presentationPending = true;
                if (frame.shownQuestion && FrameLoopFrames::isComplete(images))
                    questionPresentationFrame_ = QuestionFrame{*frame.shownQuestion, images};
            }
        }
    }

    bool recorded = true;
    std::vector<KeyImage> accepted = images;
    if (!images.empty() && driving) {
        ++counts_.submissions;
        const SubmitReport report = device_->submitImages(images);
        if (report.result != SubmitResult::accepted) {
            ++counts_.rejectedSubmissions;
            std::vector<int64_t> keys;
            for (const auto& image : images) keys.push_back(image.index);
            renderer_->invalidateKeys(keys);
            recorded = false;
            accepted.clear();
        } else {
            if (!report.refused.empty()) {
                // Keys refused inside an accepted batch are drawn again alone and never recorded.
                std::vector<int64_t> keys;
                for (const auto& refused : report.refused) keys.push_back(refused.index);
                renderer_->invalidateKeys(keys);
                std::erase_if(accepted, [&](const KeyImage& image) {
                    return std::find(keys.begin(), keys.end(), image.index) != keys.end();
                });
            }
            if (needDeny && nativeDenyCandidate_ && report.refused.empty() && FrameLoopFrames::isComplete(accepted)) {
                nativeDenyFrame_ = NativeDenyFrame{nativeDenyCandidate_->uid, nativeDenyCandidate_->request, accepted};
            } else if (nativeDenyCandidate_) {
                auto deny = FrameLoopFrames::denyKeyImages(accepted);
                if (!deny.empty()) {
                    const int64_t hash = deny.back().contentHash;
                    std::lock_guard guard(lock_);
                    auto& record = shared_.nativeDenyPresented;
                    if (record && record->uid == nativeDenyCandidate_->uid &&
                        record->request == nativeDenyCandidate_->request &&
                        (record->hashes.empty() || record->hashes.back() != hash))
                        record->hashes.push_back(hash);
                }
            }
        }
    }
    if (recorded) {
        for (const auto& image : accepted) {
            if (image.index < 0 || image.index >= 9) continue;
            lastJPEG_[static_cast<size_t>(image.index)] = image.jpeg;
            rasterKeys_.erase(image.index);
            dirtyPreview_.insert(image.index);
            previewNeedsComposite_ = true;
        }
    }

    sendPhoneFrames(frame);

    if (keyRenders && recorded && !presentationPending && !needDeny) {
        if (paneKey && paneChanged) lastPaneStateKey_ = paneKey;
        if (immediatePending || forcePublish) {
            std::lock_guard guard(lock_);
            if (shared_.paneImmediateGeneration == immediateGeneration) {
                shared_.paneImmediatePending = false;
                shared_.paneForcePublish = false;
            }
        }
        ++counts_.detailTileRequests;
        requestDetailTiles(frame, forcePublish);
    }

    if (sessionKeyFramesWanted && recorded && callbacks_.onSessionKeyFrames) {
        const bool sharing = dynamic_cast<KeypadOrbFrameSharing*>(renderer_.get()) != nullptr;
        auto images = orbOrPreviewImages(frame.layout, !sharing);
        callbacks_.onSessionKeyFrames(
            SessionKeyFrames{frame.published, std::move(images), frame.t, frame.appearance, driving});
    }

    if (!recorded) return false;
    if (snap.previewWanted) deliverPreview();

    bool mirror;
    {
        std::lock_guard guard(lock_);
        mirror = shared_.popoverMirrorWanted;
    }
    if (mirror && !presentationPending && !needDeny && !detailTiles_->popoverSize() && !detailTiles_->popoverLayout())
        popoverRenderer_->request(frame.published, popoverAppearance(frame.appearance), frame.demoClock, frame.t);
    return driving && images.empty() && !presentationPending && !needDeny && !keyRenders && !sessionKeyFramesWanted &&
           !otherDemand && !frame.overlayInForce && !frame.shownQuestion && !questionPresentationFrame_ &&
           !nativeDenyFrame_;
}

std::map<int64_t, PadImageRef> FrameLoop::orbOrPreviewImages(const PadLayout& layout, bool previewForMissing) {
    std::map<int64_t, PadImageRef> images;
    if (auto* sharing = dynamic_cast<KeypadOrbFrameSharing*>(renderer_.get()))
        for (auto& [key, image] : FrameLoopFrames::sessionKeyOrbImages(layout.keys, *sharing)) images[key] = image;
    if (!previewForMissing) return images;
    refreshPreviewImages();
    for (int64_t key = 0; key < 9; ++key)
        if (!images.contains(key) && keyImages_[static_cast<size_t>(key)])
            images[key] = keyImages_[static_cast<size_t>(key)];
    return images;
}

void FrameLoop::sendPhoneFrames(const Frame& frame) {
    bool phones;
    std::unordered_set<PadTileLayout> layouts;
    {
        std::lock_guard guard(lock_);
        phones = shared_.phoneWanted;
        layouts = shared_.phoneLayouts;
    }
    if (!phones) return;
    const auto wantedKeys = detailTiles_->phoneImageKeys();
    for (const auto& layout : layouts) {
        if (layout.kind() != PadTileLayout::Kind::pad3x3) continue;
        auto wanted = wantedKeys.find(layout);
        if (wanted != wantedKeys.end() && wanted->second.empty()) continue;
        if (!phoneRenderer_) {
            phoneRenderer_ = PhoneRendererFactory::make(frame.appearance, std::nullopt);
            if (!phoneRenderer_) continue;
            if (auto* switching = dynamic_cast<KeypadTypefaceSwitching*>(phoneRenderer_.get()))
                switching->setKeypadTypeface(desktopMobileTypeface_);
        }
        if (!(phoneRenderer_->appearance() == frame.appearance)) phoneRenderer_->setAppearance(frame.appearance);
        PhoneTiles tiles;
        if (auto* exporting = dynamic_cast<KeypadExportRendering*>(phoneRenderer_.get())) {
            ++counts_.squarePhonePasses;
            for (const auto& tile :
                 exporting->exportKeys(frame.layout, layout.tileWidth() / 118, frame.demoClock, frame.t)) {
                if (wanted != wantedKeys.end() && !wanted->second.contains(tile.index)) continue;
                if (auto jpeg = encodeTile(tile)) tiles.emplace_back(tile.index, std::move(*jpeg));
            }
        }
        PlanInfo info;
        {
            std::lock_guard guard(lock_);
            info = shared_.plan;
        }
        const uint64_t stamp = uptimeMicroseconds();
        if (layout == PadTileLayout::standard) {
            if (callbacks_.onPhoneFrame) callbacks_.onPhoneFrame(info.page, info.pageCount, frame.identity, tiles, stamp);
        } else if (callbacks_.onPhoneLayoutFrame) {
            callbacks_.onPhoneLayoutFrame(layout, info.page, info.pageCount, frame.identity, tiles, stamp);
        }
    }
}

void FrameLoop::requestDetailTiles(const Frame& frame, bool force) {
    DetailTileJob job;
    job.plan = frame.published;
    // Orbs where the renderer shares them; key pictures (used as a colour wash) elsewhere.
    job.keyImages = orbOrPreviewImages(frame.layout, false);
    refreshPreviewImages();
    for (int64_t key = 0; key < 9; ++key)
        if (!job.keyImages.contains(key) && keyImages_[static_cast<size_t>(key)])
            job.keys[key] = keyImages_[static_cast<size_t>(key)];
    job.appearance = popoverAppearance(frame.appearance);
    job.time = frame.t;
    job.layoutIdentity = frame.identity;
    job.stamp = uptimeMicroseconds();
    {
        std::lock_guard guard(lock_);
        job.flights = shared_.detailTileLooks.flights;
    }
    job.demoClock = frame.demoClock;
    if (isFocusLayout(frame.layout))
        job.hub = PadLayoutPlanner::hubSummary(frame.sessions, frame.published.page, modeLabel, frame.snapshot.topics);
    job.force = force;
    detailTiles_->submit(std::move(job));
}

void FrameLoop::refreshPreviewImages(const std::set<int64_t>& extra) {
    std::set<int64_t> keys = dirtyPreview_;
    keys.insert(extra.begin(), extra.end());
    auto* raster = dynamic_cast<KeypadRasterRendering*>(renderer_.get());
    for (int64_t key : keys) {
        if (key < 0 || key >= 9) continue;
        auto& slot = keyImages_[static_cast<size_t>(key)];
        if (rasterKeys_.contains(key)) {
            if (raster) {
                if (auto image = raster->rasterImage(key))
                    if (auto picture = PadImage::fromRaster(*image)) slot = std::move(picture);
            }
            continue;
        }
        if (const auto& jpeg = lastJPEG_[static_cast<size_t>(key)])
            if (auto picture = decodeKeyJPEG(*jpeg)) slot = std::move(picture);
    }
    dirtyPreview_.clear();
}

void FrameLoop::deliverPreview() {
    if (!previewNeedsComposite_ || !callbacks_.onPreview) return;
    previewNeedsComposite_ = false;
    refreshPreviewImages();
    auto composite = keypadCompositeImage(keyImages_);
    if (!composite) return;
    callbacks_.onPreview(composite);
    if (publishedLayout_ && callbacks_.onLayoutPreview) callbacks_.onLayoutPreview(*publishedLayout_, composite);
}

}  // namespace vazadar
