#pragma once
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "Vazadar/VazadarApp/Controller/AllowedFingerprints.hpp"
#include "Vazadar/VazadarApp/Controller/AppControllerTestConfiguration.hpp"
#include "Vazadar/VazadarApp/Controller/BackgroundSessionsPrompt.hpp"
#include "Vazadar/VazadarApp/Controller/ClaudeOnboardingNotice.hpp"
#include "Vazadar/VazadarApp/Controller/DisplayAway.hpp"
#include "Vazadar/VazadarApp/Controller/DisplayAwayReasons.hpp"
#include "Vazadar/VazadarApp/Controller/ExternalAdapterPolicy.hpp"
#include "Vazadar/VazadarApp/Controller/LockedValue.hpp"
#include "Vazadar/VazadarApp/Controller/TrackingPolicy.hpp"
#include "Vazadar/VazadarApp/FrameLoop/FrameLoop.hpp"
#include "Vazadar/VazadarApp/KeyActions/ApprovalAvailability.hpp"
#include "Vazadar/VazadarApp/KeyActions/KeysWhileAway.hpp"
#include "Vazadar/VazadarApp/KeyActions/PaneFocusRole.hpp"
#include "Vazadar/VazadarApp/Pane/PaneEndpointBridge.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverDetailTiles.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverHost.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsFileHost.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"
#include "Vazadar/VazadarApp/KeyActions/PhonePadInputTarget.hpp"
#include "Vazadar/VazadarApp/KeyInput/KeyInputHandler.hpp"
#include "Vazadar/VazadarApp/KeyInput/KeyInputTarget.hpp"
#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshotInput.hpp"
#include "Vazadar/VazadarApp/Status/LivePermissionStatus.hpp"
#include "VazadarContracts/Device/DeviceStats.hpp"
#include "VazadarContracts/Device/KeypadInputEvent.hpp"
#include "VazadarContracts/Device/KeypadRendering.hpp"
#include "VazadarContracts/Device/TakeoverState.hpp"
#include "VazadarContracts/Services/AccountControlling.hpp"
#include "VazadarContracts/Services/AccountPhoneListing.hpp"
#include "VazadarContracts/Services/AdapterRegistering.hpp"
#include "VazadarContracts/Services/AwayIdleTurnTracking.hpp"
#include "VazadarContracts/Services/AuthorizedPhone.hpp"
#include "VazadarContracts/Services/AwayEngineControlling.hpp"
#include "VazadarContracts/Services/DemoScenePlaying.hpp"
#include "VazadarContracts/Services/EnrolledRelayRoute.hpp"
#include "VazadarContracts/Services/PadInputTicket.hpp"
#include "VazadarContracts/Services/PadRenderMode.hpp"
#include "VazadarContracts/Services/PanePresentedApproval.hpp"
#include "VazadarContracts/Services/PanePresentedQuestion.hpp"
#include "VazadarContracts/Services/PaneEndpointServing.hpp"
#include "VazadarContracts/Services/PhonePadServing.hpp"
#include "VazadarContracts/Services/ProviderIconProviding.hpp"
#include "VazadarContracts/Services/RemoteStreamState.hpp"
#include "VazadarContracts/Services/TelemetrySample.hpp"
#include "VazadarContracts/Services/UICounter.hpp"
#include "VazadarContracts/Services/TelemetryRecording.hpp"
#include "VazadarContracts/Services/TestInputDriving.hpp"
#include "VazadarContracts/Services/UpdateIdleFacts.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarDevice/Keypad/KeypadDeviceDiagnostics.hpp"
#include "VazadarDevice/Keypad/KeypadDiagnosticsSnapshot.hpp"
#include "VazadarDevice/Keypad/KeypadProblem.hpp"
#include "VazadarDevice/Transport/LogiControlBusWaking.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"
#include "VazadarSessions/Adapter/ActiveControlToken.hpp"
#include "VazadarSessions/Adapter/AdapterAPIStatus.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Layout/KeyPressMap.hpp"
#include "VazadarSessions/Sources/Adapter/ExternalAdapterInfo.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"
#include "VazadarSessions/Layout/QuestionPicker.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"
#include "VazadarSessions/Layout/SubagentPressMap.hpp"
#include "VazadarSessions/Topics/TopicNavigationState.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar {

class AdapterRegistry;
class IntegrationActions;
class KeypadHandover;
class SerialQueue;
class SessionFocus;
class PreferencesFileWatch;
class PadSessionFeed;
class RemoteHostActions;
class RemoteStreamSet;
class SystemEventSource;

// The one object that owns the application's long-lived services, wires them together, starts
// them once and reacts to the system. Built and used on the main thread only; every callback
// of a service holds it weakly and reaches it through the main queue.
class AppController final : public std::enable_shared_from_this<AppController>,
                            public KeyInputTarget,
                            public PhonePadDecisions,
                            public PopoverHost {
public:
    using TestConfiguration = AppControllerTestConfiguration;

    struct Arguments {
        std::shared_ptr<PreferencesStore> defaults;  // required
        std::shared_ptr<MainQueue> mainQueue;        // required
        std::shared_ptr<KeypadDeviceDiagnostics> device;
        std::shared_ptr<KeypadRendering> renderer;
        std::shared_ptr<SessionTracker> tracker;
        bool requiresAccount = true;
        std::optional<TestConfiguration> testConfiguration;
        std::shared_ptr<LogiControlBusWaking> logiHandback;
        // The agents' desktop app icons for the keys; none: no icons.
        std::shared_ptr<ProviderIconProviding> providerIcons;
    };

    // Seconds a wanted takeover waits after an automatic takeover failed.
    static constexpr double takeoverRetryGuard = 15;
    static constexpr double statusTickInterval = 0.5;

    // Builds every service and installs the callbacks; starts nothing.
    static std::shared_ptr<AppController> create(Arguments arguments);
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Start and shutdown.
    void start();
    void shutdown();
    void statusTick();

    // Session tracking.
    void startTracking();
    void releaseControlToken();
    void applyRemoteHosts();
    void startCoreServices();
    // Hands the tracker the agents answered from the keypad when they changed.
    void applyApproveFromKeypad();
    // Re-reads the outside adapters' policy; a changed one replaces the applied one.
    void startAdapterAPI(bool force);
    // The tracker's list of outside adapters changed (main thread).
    void handleExternalAdapters(const std::vector<ExternalAdapterInfo>& adapters);
    const std::vector<ExternalAdapterInfo>& externalAdapters() const { return externalAdapters_; }
    const AdapterAPIStatus& adapterAPIStatus() const { return adapterAPIStatus_; }
    // A new adapter API token while the API runs (registrations made with the old one end);
    // a failure becomes `lastError`. The status is published again either way.
    void regenerateAdapterAPIToken();
    // Records an allow or deny of an outside adapter and applies the new policy.
    void setExternalAdapterAllowed(const AgentKind& kind, bool allowed,
                                   const std::optional<std::string>& fingerprint = std::nullopt);
    const std::optional<ExternalAdapterPolicy>& appliedExternalPolicy() const { return appliedExternalPolicy_; }
    // A report of a host's stream, on the main queue; counts only while `stream` is the host's
    // current one.
    void remoteStreamStateChanged(const std::string& host, uint64_t stream, const RemoteStreamState& state);
    SessionTrackingConfiguration trackingConfiguration() const;
    void applyReorderPolicy();
    void updateExpectedHookAgents();

    // Remote hosts. An alias that could read as anything but a host name is refused with the
    // sentence to show, and the stored list stays as it was.
    std::expected<void, std::string> addRemoteHost(const std::string& alias);
    void removeRemoteHost(const std::string& alias);
    void reconnectRemoteHost(const std::string& alias);
    // One install or removal at a time per host; a second one while it runs does nothing.
    void installRemoteClaudePlugin(const std::string& host, std::function<void()> completion = {});
    void removeRemoteClaudePlugin(const std::string& host, const std::filesystem::path& ssh,
                                  std::function<void()> completion = {});
    void installRemoteCodexHooks(const std::string& host, std::function<void()> completion = {});
    void removeRemoteCodexHooks(const std::string& host, std::function<void()> completion = {});
    void installRemoteZCodeHooks(const std::string& host, std::function<void()> completion = {});
    void removeRemoteZCodeHooks(const std::string& host, std::function<void()> completion = {});
    // The ssh program remote runs use.
    const std::filesystem::path& remoteSSH() const { return remoteSSH_; }

    // Stores the popover layout chosen in the settings, cuts off a popover key being held and
    // lays the popover out again at once.
    void choosePopoverLayout(PopoverLayoutPreference layout);
    // Stand-in for the phone-aware choice: keypad unless the popover layout setting names
    // another shape. A new shape is published with the next generation.
    void refreshPopoverLayout(bool force);

    // Agent integrations on this computer. Switching an agent off never removes its hooks.
    void setAgent(const AgentKind& kind, bool enabled);
    // Install and removal with the current hook endpoint and token; `completion` runs on the
    // main queue once the expected hook agents were handed on.
    void installIntegration(const AgentKind& kind, std::function<void()> completion = {});
    void uninstallIntegration(const AgentKind& kind, std::function<void()> completion = {});
    // Re-reads Claude Code's status and, once the command line was found, its version.
    void refreshClaudeCodeStatus(std::function<void()> completion = {});
    // Refreshes every status, then upgrades outdated integrations, while the hook server
    // listens on its Unix socket.
    void scheduleIntegrationRefresh();
    const std::optional<ClaudeOnboardingNotice>& claudeOnboardingNotice() const { return claudeOnboardingNotice_; }
    void setClaudeOnboardingNotice(std::optional<ClaudeOnboardingNotice> notice);

    // Session updates.
    void handleSessions(const std::vector<SessionSnapshot>& sessions);
    void refreshTopicCatalog(bool starting);
    void applyTopicNavigation(bool resetInput);
    void presentBackgroundSessionsPromptIfNeeded();
    void acceptBackgroundSessions();
    // The session a focus pad mode shows.
    std::optional<SessionSnapshot> focusedSession() const override;
    // Switches the pad mode and drops any key gesture in progress; nothing for the current mode.
    void setPadMode(const PadMode& mode);
    using BackgroundSessionsPresenter = std::function<void(const BackgroundSessionsPrompt&, std::function<void()> accept)>;
    void setBackgroundSessionsPresenter(BackgroundSessionsPresenter presenter) {
        presentBackgroundSessionsPrompt_ = std::move(presenter);
    }
    void setOnAttentionChange(std::function<void()> handler) { onAttentionChange_ = std::move(handler); }

    // Stores the fingerprint of each newly allowed outside adapter; true when the stored map
    // changed or an allowed adapter's fingerprint no longer matches (it is asked about again).
    static bool rememberAllowedFingerprints(const std::vector<ExternalAdapterAllowance>& adapters, const AppPrefs& prefs);

    // Keypad ownership.
    void requestTakeover(bool takeOver) override;
    // The control route: switches takeover and answers the status object.
    void handleControlCommand(ControlCommand command, const std::function<void(ControlReply)>& reply);
    std::string controlStatusJSON() const;
    // Off while wanted and seized or seizing; on in every other case.
    void toggleTakeover();
    // A popover preview opened or closed; the count never goes below 0.
    void setPreviewClient(bool active);
    // The first popover surface showed (true) or the last one hid (false).
    void setPopoverVisible(bool visible);
    // The keys each phone tile layout wants as detail tile images.
    static DetailTileWorker::ImageKeys phoneTileKeys(const PhonePadStatus& status);
    bool popoverVisible() const { return popoverVisible_; }
    const PopoverLayoutDescriptor& popoverLayout() const { return popoverLayout_; }
    // The popover's tile images by key, delivered while the popover shows; emptied on hide.
    PopoverTileFeed& popoverTileFeed() { return popoverTileFeed_; }
    // Republished only when the plan, the layout or the set of keys changes.
    const std::optional<PopoverDetailTiles>& popoverDetailTiles() const { return popoverDetailTiles_; }
    PopoverModelSource popoverSource() const override;
    void dismissPadOffload() override;
    void identifyKeys();
    void resumeWantedTakeover();
    void systemWillSleep();
    void resumeAfterWake();
    // What the updater weighs before installing.
    UpdateIdleFacts updateIdleFacts() const;
    // Releases the keypad for an update; the error is the sentence to show.
    std::expected<void, std::string> prepareForUpdateHandover();

    // Keypad status and input.
    void handleDeviceState(const TakeoverState& state);
    void handleKeypadInput(const KeypadInputEvent& event);
    void handleKeypadInputUnavailable();
    static void logDeviceLine(const std::string& line);
    KeypadSnapshotInput makeKeypadSnapshotInput(const FrameLoop::PadCapture& capture) const;
    // The written snapshot folder; nothing on failure (then `lastError` says why).
    std::optional<std::filesystem::path> saveKeypadSnapshot(const std::filesystem::path& folder) override;
    bool keypadDriving();
    // Brings the session's agent to the front (its link, its window or its app row).
    void focusSession(const SessionSnapshot& session) override;

    // System events.
    void installSystemObservers();
    void handleDisplayAwayChange(DisplayAway reason, bool active, const std::string& label);
    void reconcileDisplayAway(const std::string& label);
    void appDidBecomeActive();
    void systemDidWake();
    void applyReduceMotion();
    // Runs after the stored settings changed (once per main-loop turn); hands each service only
    // what differs from what it was last given.
    void applyPreferences();
    FrameLoopTuning makeFrameTuning() const;
    // The agents' palettes from the registry and the hue, alarm-colour and colour-by settings.
    std::unordered_map<AgentKind, AdapterPaletteSpec> agentPaletteSpecs() const;
    // Sends the stored brightness (0.3 to 1.0) when it differs from the last sent, or always.
    void applyBrightness(bool force);

    // The keypad's key input target.
    bool acceptsKeyInput() const override { return true; }
    bool isFocusMode() const override;
    void noteKeyInput() override;
    std::optional<SessionSnapshot> session(int64_t forKey) const override;
    void handleTap(const std::optional<SessionSnapshot>& session, int64_t key) override;
    void handleHold(const std::optional<SessionSnapshot>& session, int64_t key) override;
    void holdHub() override { toggleOverlay(); }
    void cancelKeyInteractions() override;
    void stepFocus(int64_t step) override;
    void setPage(int64_t step) override;
    void openSubagentsView() override;
    void releaseKeypad() override;
    bool canAllowFocusedRequest() const override { return canDecide(true); }
    bool canDenyFocusedRequest() const override { return canDecide(false); }
    bool isSubagentsMode() const override;
    bool isSubagentFocusMode() const override;
    PadMode padMode() const override { return frameLoop_->padMode(); }
    uint64_t presentationRevision() const override { return topicNavigation_.revision; }
    bool isTopicPickerOpen() const override { return topicNavigation_.pickerOpen; }
    std::optional<std::string> pickerTopicID(int64_t forKey) const override;
    void selectTopic(const std::optional<std::string>& topicID) override;
    std::optional<HubNavigationTarget> hubNavigationTarget() const override;
    void followHubNavigationTarget(const std::optional<HubNavigationTarget>& target) override;
    void leaveSubagentFocus() override;
    std::optional<std::string> subagentID(int64_t forKey) const override;
    void openSubagentFocus(const std::string& subagentID, int64_t key) override;
    void startAllowHold() override;
    void endAllowHold() override;
    void completeAllowHold() override;
    void armAllowHold() override;
    void beginDenyPress() override;
    void clearDenyPress() override { denyPressRequest_.reset(); }
    void denyPresentedRequest() override;
    void leaveSubagentsView() override;
    bool showsQuestion() const override;
    std::optional<Date> questionPickAllowedAt() const override;
    std::optional<QuestionViewState> currentQuestionView() const override;
    std::optional<Date> questionShownPickAt() const override;
    bool canSendQuestion() const override;
    bool hasSeveralQuestions() const override;
    void pickQuestionOption(int64_t option) override;
    void advanceQuestion() override;
    void beginSendHold() override;
    void endSendHold() override;
    void sendQuestionAnswer() override;
    void answerOnComputer() override;
    void stepQuestion(int64_t step) override;

    // Key actions: routing, approval availability, decisions and answers.
    void toggleOverlay();
    void toggleTopicPicker() override;
    // New topic preferences from the settings window; nothing when they cannot be stored.
    void applyTopicPreferences(const TopicPreferences& preferences);
    // The popover's pin: inside a topic only for the slot its row was made for.
    void setPinned(const SessionSnapshot& session, bool pinned) override;
    void openEmptyKeyURL(int64_t key);
    bool canAnswerFocusedApproval(bool ignoringDisplayAway) const;
    bool demoApprovalGateOpen() const;
    bool canDecide(bool allow) const;
    bool phoneInputAllowed() const;
    bool canDecideFromPhone(bool allow) const override;
    bool phonePadEnabled() const;
    // Arms the allow hold on the focused request when `canDecide(allow)` lets it.
    void beginAllowHold(const std::function<bool(bool)>& canDecide) override;
    void dispatchApprovalDecision(const PendingApprovalInfo& request, const std::string& uid, bool allow);
    // Brings the question picker of the focused session up to date and hands it to the frame loop.
    std::optional<QuestionPicker> focusedQuestionView(bool resetting);
    bool canSendFocusedQuestion(std::optional<Date> notBefore, bool ignoringDisplayAway) const;
    bool canSendFocusedQuestionNow();
    void sendQuestionAnswer(const SessionSnapshot& session, const QuestionPicker& picker, const std::string& requestID,
                            const std::string& digest);
    void showQuestionFeedback(QuestionSendMode mode, const std::string& uid, bool closeAfter);
    bool keepsQuestionPicker(const std::string& uid, const QuestionViewState& state) const;
    std::optional<std::string> questionRequestID(const SessionSnapshot& session) const;
    const std::map<std::string, QuestionPicker>& questionPickers() const { return questionPickers_; }
    const std::optional<TopicPresentation>& topicPresentation() const { return topicPresentation_; }

    // On-screen and pane decisions and answers.
    bool decideOnScreen(const SessionSnapshot& shown, bool allow) override;
    bool decideOnScreen(const SessionSnapshot& shown, bool allow,
                        std::function<void(ApprovalDecisionOutcome)> completion) override;
    bool decideForPane(const SessionSnapshot& shown, bool allow,
                       std::function<void(ApprovalDecisionOutcome)> completion);
    bool answerOnScreen(const SessionSnapshot& shown, const SessionTrackerExtras::Answers& answers) override;
    // `peerPID` is the pane client's process: a client of the focused session's own agent is refused.
    bool handlePaneDecision(PaneFocusRole role, const std::optional<PanePresentedApproval>& allowShown,
                            const std::optional<PanePresentedApproval>& denyShown,
                            const std::optional<PanePresentedQuestion>& question,
                            std::optional<int32_t> peerPID = std::nullopt);
    // One pane client's command, on the main thread.
    PaneInputResult applyPaneInput(const PaneInputCommand& command, std::optional<int32_t> peerPID = std::nullopt);
    // The endpoint the controller runs; none when a test replaced it.
    PaneEndpointBridge* paneBridge() const { return paneBridge_.get(); }

    // Phone pad input, status and the Away bridge; the service's callbacks land here.
    void receivePhoneInput(const std::string& connectionID, int64_t key, bool isDown, PadInputTicket ticket);
    void handlePhonePress(int64_t key, bool isDown);
    void cancelPhoneInput(const std::string& connectionID);
    bool phonePresentationIsCurrent() const;
    std::string currentPresentationIdentity() const;
    std::optional<Date> phoneQuestionReadyAt() const override;
    bool phoneCanSendQuestion() const override;
    void phoneBeginSendHold() override;
    void phoneCompleteSendHold() override;
    void phoneCompleteAllowHold() override;
    void phoneDenyPresentedRequest() override;
    KeyInputHandler& phoneKeyInput();
    void receivePhonePadStatus(PhonePadStatus status);
    void applyPhonePadStatus(const PhonePadStatus& status);
    void recordPhoneRenderModes(const std::map<std::string, PadRenderMode>& modes);
    void applyPhoneFrameDemand();
    void applyKeysWhileAway();
    void receiveAwayAnswer(const std::string& connectionID, const AuthorizedPhone& phone, JSONValue payload);
    void enrolAccountPhonesForRelay();
    void applyAwayPreferences();
    const PhonePadStatus& phonePadStatus() const { return phonePadStatus_; }

    // Demo scenes on the pad: the player's states and the automation keys.
    void deliverDemoState(const DemoSceneState& state, const DemoScenePlaying* player);
    void applyDemoState(const DemoSceneState& state);
    void applyDemoAutomation();
    const std::optional<std::string>& activePhoneConnectionID() const { return activePhoneConnectionID_; }

    // Permissions and summaries.
    static constexpr std::string_view popoverTileStyleKey = "vazadar.app.popoverTileStyle";
    const LivePermissionStatus& livePermissionStatus() const { return livePermissionStatus_; }
    // Recomputes which permission is missing, then lets the accessibility recovery decide.
    void refreshLivePermissions();
    // Resets the application's accessibility entry once per signing identity while an enabled
    // agent needs accessibility and it is not granted.
    void recoverAccessibilityIfNeeded(bool trusted, bool needed);
    void finishAccessibilityRecovery(const AccessibilityRecovery::ResetResult& result);
    // Clears the popover's error lines.
    void clearErrors() override;
    // False only when the stored style is exactly "mirror".
    bool popoverUsesDetailTiles() const;
    // Stores a hook server state and republishes the pane host state, every time.
    void setHookState(HookServerState state);
    void publishPaneHostState();
    bool developerMode() const { return developerMode_; }
    // Closures for telemetry; both answer fallbacks once the controller is gone.
    std::function<bool()> developerModeProvider() const;
    std::function<TelemetrySample()> telemetrySampleProvider() const;
    // Creates (outside tests and the CPU harness) and starts the telemetry service, once.
    void startTelemetry();
    // Counts a hook server that just failed.
    void recordHookServerFailure();
    TelemetrySample makeTelemetrySample() const;
    // The account's phone list, created on first use.
    const std::shared_ptr<AccountPhoneListing>& accountPhones();
    // Fetches the phone list again after a sign-in; changes arrive through its own callback.
    void refreshAccountPhonesAfterSignIn();
    // Sessions whose activity waits for a decision or an answer.
    int64_t waitingSessionCount() const;
    // A pending approval or question, or a waiting activity.
    static bool needsUser(const SessionSnapshot& session);
    // The real sessions (also while a demo plays) that need the user, in list order.
    std::vector<SessionSnapshot> sessionsAwaitingKeypad() const;
    bool anySessionAwaitingKeypad() const;
    // Feeds the Away idle-turn tracker the new live sessions.
    void syncAwayTurns(const std::vector<SessionSnapshot>& sessions);

    // Published state.
    const TakeoverState& takeover() const { return takeover_; }
    bool wantsTakeover() const { return wantsTakeover_; }
    int64_t previewClients() const { return previewClients_; }
    bool onboardingDone() const { return onboardingDone_; }
    // Publishes that onboarding ended; the caller stores the flag in the defaults.
    void setOnboardingDone(bool done) {
        if (onboardingDone_ == done) return;
        onboardingDone_ = done;
        changed();
    }
    const std::optional<std::string>& keypadProblem() const { return keypadProblem_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    const DeviceStats& deviceStats() const { return deviceStats_; }
    const FrameLoop::Metrics& loopMetrics() const { return loopMetrics_; }
    const FrameLoop::PlanInfo& plan() const { return plan_; }
    // The last planned layout, the keypad layout preview and the live preview image.
    const PadPlan& keypadSnapshot() const { return keypadSnapshot_; }
    const std::optional<std::pair<PadPlan, PadImageRef>>& keypadLayoutPreview() const { return keypadLayoutPreview_; }
    const PadImageRef& preview() const { return preview_; }
    const std::optional<IntegrationStatus>& integrationStatus() const { return integrationStatus_; }
    bool integrationBusy() const { return integrationBusy_; }
    double previewFPS() const { return previewFPS_; }
    const std::optional<std::string>& trackerError() const { return trackerError_; }
    const HookServerState& hookState() const { return hookState_; }
    const std::optional<HookEndpoint>& hookEndpoint() const { return hookEndpoint_; }
    const std::optional<uint16_t>& boundPort() const { return boundPort_; }
    const SessionTrackerDiagnostics& trackerDiagnostics() const { return trackerDiagnostics_; }
    const std::vector<SessionSnapshot>& sessions() const { return sessions_; }
    const TopicCatalog& topicCatalog() const { return topicCatalog_; }
    const TopicNavigationState& topicNavigation() const { return topicNavigation_; }
    const std::set<std::string>& waitingIDs() const { return waitingIDs_; }
    const std::optional<std::string>& demoSceneID() const { return demoSceneID_; }
    const std::map<std::string, RemoteStreamState>& remoteStates() const { return remoteStates_; }
    const std::map<std::string, std::string>& remoteMessages() const;
    const std::set<std::string>& remoteBusy() const;
    const std::set<DisplayAway>& displayAway() const { return displayAway_.reasons(); }
    KeysWhileAway keysWhileAway() const { return keysWhileAway_; }
    const std::set<std::string>& hardwareContacts() const { return hardwareContacts_; }
    bool displayAwayForRelay() const { return displayAwayForRelay_; }
    // Whether the display is away, as the relay's queue reads it.
    const RelayAwayFlag& displayAwayMirror() const { return displayAwayMirror_; }
    bool started() const { return started_; }
    bool releasedForSleep() const { return releasedForSleep_; }
    const std::optional<std::string>& controlToken() const { return controlToken_.token(); }
    const std::optional<std::filesystem::path>& controlTokenFile() const { return controlToken_.file(); }
    const std::string& hookSocketPath() const { return hookSocketPath_; }
    const std::filesystem::path& adapterAPIDiscoveryFile() const { return adapterAPIDiscoveryFile_; }
    // Settings window. The phone card without the account service opens the Account page;
    // the test configuration's opener, else the installed one, receives the request.
    using SettingsOpener = std::function<void(std::optional<SettingsTab>, std::optional<AgentKind>,
                                              std::optional<SettingsDeviceFocus>)>;
    void setSettingsOpener(SettingsOpener opener) { settingsOpener_ = std::move(opener); }
    // Counts a use of the shell or of a keypad view in today's usage telemetry.
    void recordUIEvent(UICounter counter);
    void openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                      std::optional<SettingsDeviceFocus> device);
    bool remoteHostsAllowed() const { return remoteHostsAllowed_; }
    void setRemoteHostsAllowed(bool allowed);
    bool ownerDeveloperMode() const { return developerMode_; }
    bool demoAllowed() const { return demoAllowed_; }
    // Whether this configuration uses the account service.
    bool accountAvailable() const { return requiresAccount_; }
    // Settings files: export snapshots, imports and the undo of the last one, kept until quit.
    const std::shared_ptr<SettingsFileHost>& settingsFiles() const { return settingsFiles_; }
    SettingsDocument captureSettingsSnapshot() const;
    std::expected<void, std::string> undoSettingsImport();
    const std::optional<SettingsTransfer::Result>& settingsImportBackup() const;
    // Called on the main thread after a published value changed.
    ObserverID addChangeObserver(std::function<void()> observer) { return changes_.add(std::move(observer)); }
    void removeChangeObserver(ObserverID id) { changes_.remove(id); }

    // Services.
    const std::shared_ptr<KeypadDeviceDiagnostics>& device() const { return device_; }
    const std::shared_ptr<SessionTracker>& tracker() const { return tracker_; }
    const std::shared_ptr<FrameLoop>& frameLoop() const { return frameLoop_; }
    const std::shared_ptr<KeypadRendering>& renderer() const { return renderer_; }
    const AppPrefs& prefs() const { return prefs_; }
    const std::shared_ptr<PreferencesStore>& defaults() const { return defaults_; }
    const std::shared_ptr<MainQueue>& mainQueue() const { return main_; }
    const std::shared_ptr<ProviderIconProviding>& providerIcons() const { return providerIcons_; }
    const std::shared_ptr<AdapterRegistry>& adapterRegistry() const { return registry_; }
    IntegrationActions& integrationActions() { return *integrationActions_; }
    SessionFocus& sessionFocus() { return *sessionFocus_; }
    // The keypad's key input handler; the popover presses its keys through it.
    KeyInputHandler& keyInput() override { return *keyInput_; }
    // The Claude Code command line found at start, and its version once read.
    const std::optional<std::string>& cliURL() const { return cliURL_; }
    const std::optional<std::string>& cliVersion() const { return cliVersion_; }
    bool holdsSleepInhibitor() const;

private:
    friend class AppControllerTestAccess;

    explicit AppController(Arguments arguments);
    void build();
    void installCallbacks();
    // A closure that runs `work` on the main queue while the controller still exists.
    template <class... Args, class F>
    std::function<void(Args...)> hop(F work);
    void changed() { changes_.notify(); }
    void scheduleStatusTick();
    // Aborts in checked builds when called off the main thread.
    void checkOnMain(const char* function) const;
    double uptime() const;
    LockState currentLockState() const;
public:
    void updateLoopMode();

private:
    void applyDisplayState(const std::string& label);
    void setDisplayAwayForRelay(bool away);
    void resetKeyInteraction();
    bool shouldWakeLogi();
    void runIntegrationStartup();
    void autoInstallClaudeIfNeeded();
    void applyFrameTuning();
    void applyPhonePadState() {}
    void applyAwayEnabled() {}
    void startPaneEndpoint();
    void installPaneHandlers();
    void paneDemandModeChanged(int64_t count, PaneDemandMode mode, PaneFormFactorValue formFactor);
    void updatePaneDemand();
    // The layout pane frames are built for; none without demand while the popover is hidden.
    std::optional<PopoverLayoutDescriptor> paneLayoutDescriptor() const;
    void receivePopoverTiles(const PadPlan& plan, const PopoverLayoutDescriptor& layout,
                             const PopoverTileImages& images);
    // True (and logged) when the client descends from the focused session's agent process.
    bool paneClientIsFocusedAgent(std::optional<int32_t> peerPID) const;
    PaneInputResult paneDecision(PaneFocusRole role, const PaneEndpointServer::Presented& presented,
                                 std::optional<int32_t> peerPID);
    PaneInputResult paneFocusTap(const PaneInputCommand& command, const PaneEndpointServer::Presented& presented,
                                 std::optional<int32_t> peerPID);
    void paneBack();
    void applyDeveloperMode() {}
    void buildSettingsFiles();
    // Hands the services what an import or its undo wrote.
    void settingsImportApplied(const std::vector<std::string>& changedKeys);
    std::shared_ptr<SettingsFileHost> settingsFiles_;
    void installPaneSettingsOpener();

    // Agent integrations and session focus.
    void buildIntegrations();
    void buildSessionFocus();
    void locateClaudeCLI();
    SerialQueue& integrationQueue();
    // Rewrites Claude Code's hooks when the keypad-approval setting gained or lost it.
    void applyKeypadApprovalToIntegrations();
    std::shared_ptr<AdapterRegistry> registry_;
    std::unique_ptr<IntegrationActions> integrationActions_;
    std::shared_ptr<SessionFocus> sessionFocus_;
    std::unique_ptr<SerialQueue> integrationQueue_;
    std::optional<bool> claudeApprovesFromKeypad_;
    std::optional<std::string> cliVersion_;
    std::optional<ClaudeOnboardingNotice> claudeOnboardingNotice_;

    // Construction inputs.
    std::shared_ptr<PreferencesStore> defaults_;
    std::shared_ptr<MainQueue> main_;
    std::optional<TestConfiguration> testConfiguration_;
    bool requiresAccount_;
    std::shared_ptr<LogiControlBusWaking> logiHandback_;
    AppPrefs prefs_;

    // Owned services.
    std::shared_ptr<KeypadDeviceDiagnostics> device_;
    std::shared_ptr<KeypadRendering> renderer_;
    std::shared_ptr<SessionTracker> tracker_;
    std::shared_ptr<AdapterRegistering> adapters_;
    std::shared_ptr<PadSessionFeed> sessionFeed_;
    std::shared_ptr<FrameLoop> frameLoop_;
    std::shared_ptr<PhonePadServing> phonePad_;
    std::shared_ptr<PaneEndpointServing> paneEndpoint_;
    std::shared_ptr<PaneEndpointBridge> paneBridge_;
    int64_t paneSubscriberCount_ = 0;
    PaneFormFactorValue paneRequestedFormFactor_ = PaneFormFactorValue::automatic;
    std::shared_ptr<AccountControlling> account_;
    std::shared_ptr<TestInputDriving> testInput_;
    std::shared_ptr<ProviderIconProviding> providerIcons_;
    std::unique_ptr<KeypadHandover> handover_;
    std::unique_ptr<KeyInputHandler> keyInput_;
    std::unique_ptr<RemoteStreamSet> remoteStreams_;
    std::unique_ptr<RemoteHostActions> remoteActions_;
    std::filesystem::path remoteSSH_;
    std::unique_ptr<SystemEventSource> systemEvents_;
    std::unique_ptr<PreferencesFileWatch> preferencesWatch_;
    std::string hookSocketPath_;
    std::filesystem::path adapterAPIDiscoveryFile_;

    // Published state.
    TakeoverState takeover_ = TakeoverState::disconnected();
    bool wantsTakeover_ = false;
    bool onboardingDone_ = false;
    DeviceStats deviceStats_{};
    KeypadDiagnosticsSnapshot deviceDiagnostics_{};
    std::optional<std::string> keypadProblem_;
    std::optional<std::string> lastError_;
    FrameLoop::Metrics loopMetrics_{};
    FrameLoop::PlanInfo plan_{};
    PadPlan keypadSnapshot_{};
    std::optional<std::pair<PadPlan, PadImageRef>> keypadLayoutPreview_;
    PadImageRef preview_;
    bool integrationBusy_ = false;
    double previewFPS_ = 0;
    std::vector<SessionSnapshot> sessions_;
    std::optional<std::vector<SessionSnapshot>> realDemoSessions_;
    std::optional<std::string> demoSceneID_;
    TopicCatalog topicCatalog_;
    std::set<std::string> waitingIDs_;
    std::optional<std::string> trackerError_;
    HookServerState hookState_ = HookServerState::stopped();
    std::optional<uint16_t> boundPort_;
    std::optional<HookEndpoint> hookEndpoint_;
    SessionTrackerDiagnostics trackerDiagnostics_{};
    std::optional<IntegrationStatus> integrationStatus_;
    std::optional<std::string> cliURL_;
    std::map<std::string, RemoteStreamState> remoteStates_;
    ObserverList<> changes_;

    // Policy memory.
    TrackingPolicy trackingPolicy_;
    std::optional<std::unordered_set<AgentKind>> appliedApprove_;
    std::optional<ExternalAdapterPolicy> appliedExternalPolicy_;
    std::vector<ExternalAdapterInfo> externalAdapters_;
    AdapterAPIStatus adapterAPIStatus_;
    std::optional<double> appliedBrightness_;
    std::optional<FrameLoopTuning> appliedTuning_;
    ActiveControlToken controlToken_;

    // Interaction state.
    KeypadProblem keypadProblemState_;
    TopicNavigationState topicNavigation_;
    KeyPressMap pressMap_;
    SubagentPressMap subagentPressMap_;
    std::optional<std::pair<std::string, PendingApprovalInfo>> allowHoldRequest_;
    std::optional<QuestionViewState> sendHoldState_;
    std::function<void()> onAttentionChange_;
    BackgroundSessionsPresenter presentBackgroundSessionsPrompt_;
    KeysWhileAway keysWhileAway_ = KeysWhileAway::live;
    DisplayAwayReasons displayAway_;
    bool displayAwayForRelay_ = false;
    int64_t previewClients_ = 0;
    bool popoverVisible_ = false;
    PopoverLayoutDescriptor popoverLayout_;
    PopoverTileFeed popoverTileFeed_;
    std::optional<PopoverDetailTiles> popoverDetailTiles_;
    bool awayEnabled_ = false;
    PhonePadStatus phonePadStatus_;
    PaneDemandMode paneDemandMode_;
    bool releasedForSleep_ = false;
    bool handbackDispatched_ = false;
    std::optional<double> lastAutoTakeoverFailure_;
    std::set<std::string> hardwareContacts_;
    std::vector<double> previewFrameTimes_;
    bool started_ = false;
    bool coreServicesStarted_ = false;
    bool telemetryStarted_ = false;
    bool integrationStartupRan_ = false;
    std::shared_ptr<std::atomic<bool>> preferencesApplyPending_ = std::make_shared<std::atomic<bool>>(false);
    uint64_t preferencesObserver_ = 0;
    uint64_t preferencesApplications_ = 0;
    uint64_t tuningsApplied_ = 0;
    MainTimer statsTimer_;

    // Permissions and summaries.
    bool accessibilityTrusted();
    std::optional<std::string> currentSigningRequirement() const;
    static void runAccessibilityReset(std::weak_ptr<AppController> weak, std::shared_ptr<MainQueue> main);
    LivePermissionStatus livePermissionStatus_;
    // The last reset of the accessibility entry failed; only the recovery's completion writes it.
    bool accessibilityResetFailed_ = false;
    std::optional<bool> loggedAccessibilityTrust_;
    bool developerMode_ = false;
    bool remoteHostsAllowed_ = true;
    bool demoAllowed_ = false;
    SettingsOpener settingsOpener_;
    std::shared_ptr<AccountPhoneListing> accountPhones_;
    // Copies for the relay, Away and phone pad queues. This computer's Away identifier is empty
    // until Away is set up.
    LockedString awayComputerIDMirror_;
    LockedString awayMacIDMirror_{"unknown-mac"};
    LockedString awayAccountIDMirror_;
    LockedString phonePadFingerprintMirror_;
    LockedString awayHostNameMirror_;
    LockedPhoneIDs connectedPhoneIDsMirror_;
    RelayAwayFlag displayAwayMirror_;
    std::shared_ptr<AwayIdleTurnTracking> awayIdleTurnTracker_;
    // Present while Away runs.
    std::shared_ptr<AwayEngineControlling> awayEngine_;
    // Key actions.
    ApprovalAvailability::Facts approvalFacts() const;
    bool presentedFor(const std::string& uid, const PendingApprovalInfo& request);
    void logAllowHoldRefusal();
    void cancelAllowHold();
    void handleApprovalOutcome(ApprovalDecisionOutcome outcome, const PendingApprovalInfo& request,
                               const std::string& uid, bool allow);
    void expireApprovalFeedback(const std::string& uid, const PendingApprovalInfo& request);
    std::optional<Date> presentedQuestionReadyAt() const;
    bool changeFocusedPicker(const std::function<bool(QuestionPicker&)>& change);
    void cancelSendHold();
    void completeSendHold(bool fromPhone);
    void handleQuestionOutcome(QuestionAnswerOutcome outcome, const std::string& uid, const std::string& sendID,
                               const std::string& requestID, int64_t questions);
    bool onScreenChecks(const SessionSnapshot& shown, std::optional<bool> allow,
                        const std::optional<SessionTrackerExtras::Answers>& answers) const;
    void finishOnScreenDecision(ApprovalDecisionOutcome outcome, const SessionSnapshot& shown,
                                const PendingApprovalInfo& approval, bool allow,
                                const std::function<void(ApprovalDecisionOutcome)>& completion);
    bool phoneLeaseCurrent() const;
    KeyInputHandler::Now keyInputNow() const;
    KeyInputHandler::Schedule keyInputSchedule() const;
    SessionTrackerExtras* trackerExtras() const;

    std::optional<std::pair<std::string, PendingApprovalInfo>> denyPressRequest_;
    std::map<std::string, QuestionPicker> questionPickers_;
    std::optional<Date> sendHoldArmedAt_;
    std::map<std::string, std::string> questionSends_;
    KeyPressMap topicPressMap_;
    std::string pressTopicID_;
    std::optional<TopicPresentation> topicPresentation_;
    std::optional<double> lastEmptyKeyOpenAt_;
    std::unique_ptr<PhonePadInputTarget> phoneInputTarget_;
    std::unique_ptr<KeyInputHandler> phoneKeyInput_;
    std::optional<std::string> activePhoneConnectionID_;
    std::optional<PadInputTicket> activePhoneInputTicket_;
    std::shared_ptr<TelemetryRecording> telemetry_;
    bool frameLoopSuspendedForAway_ = false;
    bool awayAllowedOnThisMac_ = false;
    int64_t awayHoldCeilingSeconds_ = 600;
    int64_t awayEndOfTurnWaitSeconds_ = 600;
    std::vector<AgentKind> awayEnabledAgents_;
    std::vector<EnrolledRelayRoute> enrolledRelayRoutes_;
    std::shared_ptr<DemoScenePlaying> demoPlayer_;
    int64_t demoPublishRevision_ = 0;
    std::optional<std::string> demoFocusCommand_;
    std::optional<PadMode> demoNavigation_;
    std::optional<std::string> lastDemoCommand_;
    std::optional<std::string> lastDemoFocusCommand_;
};

template <class... Args, class F>
std::function<void(Args...)> AppController::hop(F work) {
    return [weak = weak_from_this(), main = main_, work = std::move(work)](Args... args) {
        main->post([weak, work, ... args = std::decay_t<Args>(args)] {
            if (auto self = weak.lock()) work(*self, args...);
        });
    };
}

}  // namespace vazadar
