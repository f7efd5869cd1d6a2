#pragma once
// The keypad side's heart: a periodic tick on one serial frame queue plans the nine keys of
// the current page from the session source, renders the keys that changed, hands their
// images to the keypad, proves which question or deny key the keypad really shows, and feeds
// the same frame to phones, panes and the popover.
//
// Setters may be called from any thread; each holds the loop's lock only for its own
// assignments. The tick, the timer and every callback run on the frame queue, so a receiver
// must move its work to its own thread; nothing on the frame queue waits for the main thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Vazadar/VazadarApp/FrameLoop/DetailTileWorker.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopMode.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopReports.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopScheduling.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoopTuning.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PadStateProjector.hpp"
#include "Vazadar/VazadarApp/FrameLoop/PopoverPreviewRenderer.hpp"
#include "VazadarContracts/Device/KeypadDeviceControlling.hpp"
#include "VazadarContracts/Device/KeypadRendering.hpp"
#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarContracts/Pad/PadTileLayout.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"
#include "VazadarContracts/Pad/PopoverSize.hpp"
#include "VazadarContracts/Session/SessionTracking.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"

namespace vazadar {

class FrameLoop final : public std::enable_shared_from_this<FrameLoop> {
public:
    using Mode = FrameLoopMode;
    using Tuning = FrameLoopTuning;
    using Scheduling = FrameLoopScheduling;
    using PlanInfo = FrameLoopPlanInfo;
    using Metrics = FrameLoopMetrics;
    using WorkCounts = FrameLoopWorkCounts;
    using SessionKeyFrames = FrameLoopSessionKeyFrames;
    using PadCapture = FrameLoopPadCapture;
    using PhoneTiles = std::vector<std::pair<int64_t, std::vector<uint8_t>>>;
    using DemoClock = std::function<std::optional<DemoLoopClock>(double)>;

    // Called on the frame queue; each receiver hops to its own thread.
    struct Callbacks {
        std::function<void(int64_t page, int64_t pageCount, const std::string& identity, const PhoneTiles& tiles,
                           uint64_t stamp)>
            onPhoneFrame;
        std::function<void(const PadTileLayout& layout, int64_t page, int64_t pageCount, const std::string& identity,
                           const PhoneTiles& tiles, uint64_t stamp)>
            onPhoneLayoutFrame;
        std::function<void(const PadStateOutput&)> onPhoneState;
        std::function<void(const PadPlan&)> onLayoutChange;
        std::function<void(const PlanInfo&)> onPlanChange;
        std::function<void(const PadPlan&, const PadImageRef&)> onLayoutPreview;
        std::function<void(const PadImageRef&)> onPreview;
        std::function<void(const SessionKeyFrames&)> onSessionKeyFrames;
    };

    // The workers the loop owns; any left empty is built inert.
    struct Workers {
        std::unique_ptr<DetailTileWorker> detailTiles;
        std::unique_ptr<PadStateProjector> stateProjector;
        std::unique_ptr<PopoverPreviewRenderer> popoverRenderer;
    };

    // Starts nothing: the loop stays off until setMode. The queue is labelled
    // labelPrefix + ".app.frame".
    static std::shared_ptr<FrameLoop> create(std::shared_ptr<KeypadDeviceControlling> device,
                                             std::shared_ptr<KeypadRendering> renderer,
                                             std::shared_ptr<SessionTracking> tracker, Scheduling scheduling,
                                             std::string labelPrefix = "com.vazadar", Workers workers = {});
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Replaces the callbacks on the frame queue and waits for it; never from a callback's
    // receiver that the frame queue waits on.
    void setCallbacks(Callbacks callbacks);

    // Settings and demand.
    void setTuning(const Tuning& tuning);
    void setMode(Mode mode);
    void setPreviewWanted(bool wanted);
    void setPaneDemand(bool wanted);
    void setPaneStateOnly(bool stateOnly);
    void setPaneMaxFPS(std::optional<int64_t> fps);
    void requestPaneImmediate(bool force);
    void setPopoverLayout(std::optional<PopoverLayoutDescriptor> layout);
    // The detail tile worker's plain popover grid, its phone key sets and its pane consumer.
    void setPopoverSize(std::optional<PopoverSize> size);
    void setPhoneImageKeys(DetailTileWorker::ImageKeys keys);
    void setPaneOutput(DetailTileWorker::PaneCallback onPane, bool encodeOnStateChangeOnly);
    void setPhoneWanted(bool wanted);
    void setPhoneStateWanted(bool wanted);
    void setPhoneLayouts(std::unordered_set<PadTileLayout> layouts);
    void setSessionKeyFramesWanted(bool wanted);
    void setTypefaces(std::optional<TypefacePreset> desktopMobile, std::optional<TypefacePreset> keypad);
    void setDetailTileLooks(DetailTileLooks looks);
    void setDemoClock(DemoClock clock);
    void setComposerStateProvider(PadStateRequest::ComposerState provider);

    // Navigation, holds, questions and feedback.
    void setPadMode(PadMode mode);
    void setPage(int64_t page);
    void setTopics(std::optional<TopicPresentation> topics, int64_t page, std::vector<SessionSnapshot> sessions);
    void setOverlay(PadLayout layout, double duration);
    void setQuestionView(std::optional<QuestionViewState> state);
    void setSceneQuestionView(std::optional<QuestionViewState> state);
    void setSceneApproval(std::optional<ApprovalKeyState> state);
    void setAllowHold(bool held);
    void setSendHold(bool held);
    void showApprovalFeedback(ApprovalFeedback feedback, double duration);
    // Ends the allow and send holds and the approval feedback.
    void clearHolds();

    // What the keypad is proven to show; any thread.
    std::optional<std::pair<std::string, PendingApprovalInfo>> presentedNativeDeny();
    // When a pick on this question is honoured from; none while it is not proven shown.
    std::optional<Date> questionPickAllowedAt(const QuestionViewState& state);

    // Reads; any thread.
    PlanInfo plan() const;
    Metrics metrics() const;
    PadMode padMode() const;
    int64_t page() const;
    Tuning tuning() const;
    Date lastInputAt() const;
    // Stamps the last input time with the loop's own clock; any thread.
    void stampInput();
    std::optional<HubSummary> displayedHub() const;
    // Waits for the frame queue (inline when on it).
    WorkCounts workCounts();

    // Lifecycle. stop() waits for the frame queue and is never called on it.
    void stop();
    void suspend();
    void resume();
    void tickNow();

    // On the frame queue.
    PadCapture capture();
    void tick(std::optional<Date> now = std::nullopt);

    SerialQueue& queue() { return *queue_; }

private:
    friend class FrameLoopTestAccess;

    struct Overlay {
        PadLayout layout;
        double until = 0;
    };
    struct NativeDenyPresented {
        std::string uid;
        PendingApprovalInfo request;
        std::vector<int64_t> hashes;
    };
    struct QuestionPresented {
        QuestionViewState state;
        Date at;
        uint64_t continuity = 0;
    };
    struct NativeDenyCandidate {
        std::string uid;
        PendingApprovalInfo request;
        bool operator==(const NativeDenyCandidate&) const = default;
    };
    struct NativeDenyFrame {
        std::string uid;
        PendingApprovalInfo request;
        std::vector<KeyImage> images;
    };
    struct QuestionFrame {
        QuestionViewState state;
        std::vector<KeyImage> images;
    };
    struct PaneStateKey {
        PadPlan plan;
        Appearance appearance;
        std::optional<PopoverLayoutDescriptor> layout;
        std::optional<TypefacePreset> typeface;
        bool operator==(const PaneStateKey&) const = default;
    };

    // Shared state: read and written only under lock_.
    struct Shared {
        int64_t page = 0;
        PadMode mode = PadMode::grid();
        uint64_t navigationRevision = 0;
        std::optional<TopicPresentation> topics;
        std::vector<SessionSnapshot> topicSessions;
        std::optional<HubSummary> displayedHub;
        Tuning tuning;
        std::optional<Overlay> overlay;
        Date lastInputAt;
        Metrics metrics;
        PlanInfo plan;
        bool popoverMirrorWanted = false;
        bool previewWanted = false;
        bool phoneWanted = false;
        bool paneStateOnly = false;
        std::optional<int64_t> paneMaxFPS;
        bool paneImmediatePending = false;
        bool paneForcePublish = false;
        uint64_t paneImmediateGeneration = 0;
        DetailTileLooks detailTileLooks;
        std::unordered_set<PadTileLayout> phoneLayouts{PadTileLayout::standard};
        bool phoneStateWanted = false;
        PadStateRequest::ComposerState composerStateProvider;
        bool sessionKeyFramesWanted = false;
        std::optional<double> allowHoldStart;
        std::optional<std::pair<ApprovalFeedback, double>> approvalFeedback;
        std::optional<QuestionViewState> questionView;
        std::optional<double> sendHoldStart;
        std::optional<QuestionViewState> sceneQuestionView;
        DemoClock demoClock;
        std::optional<ApprovalKeyState> sceneApproval;
        std::optional<NativeDenyPresented> nativeDenyPresented;
        std::optional<QuestionPresented> questionPresented;
    };

    // The shared fields one tick plans with, taken in one lock section.
    struct TickSnapshot {
        int64_t page = 0;
        PadMode mode;
        Tuning tuning;
        std::optional<Overlay> overlay;
        Date lastInputAt;
        bool previewWanted = false;
        uint64_t navigationRevision = 0;
        std::optional<TopicPresentation> topics;
        std::vector<SessionSnapshot> topicSessions;
    };

    // What the first half of a tick hands the second.
    struct Frame {
        Date now;
        double t = 0;
        TickSnapshot snapshot;
        std::vector<SessionSnapshot> sessions;
        std::optional<DemoLoopClock> demoClock;
        Appearance appearance;
        PadLayout layout;
        bool overlayInForce = false;
        std::optional<QuestionViewState> shownQuestion;
        PadPlan published;
        std::string identity;
    };

    FrameLoop(std::shared_ptr<KeypadDeviceControlling> device, std::shared_ptr<KeypadRendering> renderer,
              std::shared_ptr<SessionTracking> tracker, Scheduling scheduling, std::string labelPrefix,
              Workers workers);

    // Frame-queue work.
    void changeMode(Mode mode);
    void reschedule(bool force);
    void changeTypefaces(std::optional<TypefacePreset> desktopMobile, std::optional<TypefacePreset> keypad);
    void markAllPreviewDirty();
    void redrawForNewLayouts();
    bool keyRendersWanted(bool paneStateOnly, bool paneChanged);
    void recordRenderTime(double seconds);
    // Stillness: a driven keypad with unchanged keys and no other demand drops to the still
    // rate; wake() (any thread) and a frame with changes bring the full rate back.
    void noteStillness(Date now, bool quiet);
    void wake();
    void leaveStill();
    bool showsDesktopMobileTiles();

    // The tick's parts.
    std::optional<Frame> planFrame(Date now);
    void publishPhoneState(const Frame& frame);
    // Whether the frame changed nothing and nothing else wanted it.
    bool renderAndDeliver(Frame& frame);
    void updateNativeDenyCandidate(const Frame& frame);
    void confirmPresentation(const Frame& frame);
    std::vector<KeyImage> renderPass(const Frame& frame);
    void sendPhoneFrames(const Frame& frame);
    void requestDetailTiles(const Frame& frame, bool force);
    void refreshPreviewImages(const std::set<int64_t>& extra = {});
    void deliverPreview();
    Appearance popoverAppearance(const Appearance& wanted);
    std::map<int64_t, PadImageRef> orbOrPreviewImages(const PadLayout& layout, bool previewForMissing);

    // Collaborators.
    std::unique_ptr<SerialQueue> queue_;
    const std::shared_ptr<KeypadDeviceControlling> device_;
    const std::shared_ptr<KeypadRendering> renderer_;
    const std::shared_ptr<SessionTracking> tracker_;
    const Scheduling scheduling_;
    std::unique_ptr<DetailTileWorker> detailTiles_;
    std::unique_ptr<PadStateProjector> stateProjector_;
    std::unique_ptr<PopoverPreviewRenderer> popoverRenderer_;

    mutable std::mutex lock_;
    Shared shared_;

    // Frame-queue state.
    Callbacks callbacks_;
    std::unique_ptr<KeypadRendering> phoneRenderer_;
    std::optional<TypefacePreset> desktopMobileTypeface_;
    std::optional<TypefacePreset> keypadTypeface_;
    bool typefacesSet_ = false;
    std::optional<PadPlan> publishedLayout_;
    Scheduling::Cancel cancelScheduledTick_;
    Mode loopMode_ = Mode::off;
    bool suspended_ = false;
    bool dimmedForSleep_ = false;
    double interval_ = 0;
    Date lastBusyAt_;
    std::vector<double> renderTimes_;
    std::array<std::optional<std::vector<uint8_t>>, 9> lastJPEG_;
    std::optional<PadLayout> lastLayout_;
    std::array<PadImageRef, 9> keyImages_;
    std::set<int64_t> rasterKeys_;
    bool rasterOnlyWithoutKeypad_ = true;
    std::set<int64_t> dirtyPreview_;
    bool previewNeedsComposite_ = false;
    uint64_t framesRendered_ = 0;
    bool rasterWasWanted_ = false;
    WorkCounts counts_;
    std::optional<PaneStateKey> lastPaneStateKey_;
    std::optional<NativeDenyCandidate> nativeDenyCandidate_;
    std::optional<NativeDenyFrame> nativeDenyFrame_;
    std::optional<QuestionFrame> questionPresentationFrame_;
    bool still_ = false;
    std::optional<Date> quietSince_;
    // Mirrors still_ for wake() on other threads.
    std::atomic<bool> stillFlag_{false};
    std::optional<ObserverID> trackerObserver_;
};

}  // namespace vazadar
