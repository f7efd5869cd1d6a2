#pragma once
// The one owner of every session record. Records live on the state queue; what other threads
// read (published snapshots, callbacks, the running hook server) lives behind the publish and
// control locks, the hook counters in the hook intake; start and stop are serialised by the
// lifecycle lock.
// Every run has a generation; late work of another generation is dropped on the state queue.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookServer/AgentHookHealth.hpp"
#include "VazadarSessions/HookServer/ControlCommand.hpp"
#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarSessions/HookServer/SessionTrackerDiagnostics.hpp"
#include "VazadarContracts/Session/SessionTrackerError.hpp"
#include "VazadarSessions/HookServer/TestControlRequest.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Layout/SubagentOrder.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Sources/Codex/CodexDecisionHost.hpp"
#include "VazadarSessions/Sources/Codex/CodexDecisionRoute.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarSessions/Topics/TopicIndex.hpp"
#include "VazadarContracts/Topics/TopicCatalog.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "VazadarContracts/Session/SessionPinning.hpp"
#include "VazadarContracts/Session/SessionTopicTracking.hpp"
#include "VazadarContracts/Session/SessionTracking.hpp"
#include "VazadarSessions/Tracker/AwayApprovalHosting.hpp"
#include "VazadarSessions/Tracker/AwayApprovalLifecycleEvent.hpp"
#include "VazadarPlatform/Tasks/OutcomeBox.hpp"
#include "VazadarSessions/Tracker/BackgroundSessionFiltering.hpp"
#include "VazadarSessions/Tracker/CodexDesktopBusLogging.hpp"
#include "VazadarSessions/Tracker/HiddenBackgroundSessionsReporting.hpp"
#include "VazadarSessions/Tracker/KimiSessionTitles.hpp"
#include "VazadarSessions/Tracker/RequestHolder.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"
#include "VazadarSessions/Tracker/SessionTrackerExtras.hpp"
#include "VazadarSessions/Tracker/AdapterAPIHost.hpp"
#include "VazadarSessions/Tracker/AdapterAPIHosting.hpp"
#include "VazadarSessions/Tracker/TestControlHosting.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"
#include "VazadarSessions/Tracker/TrackerSourceHost.hpp"
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"
#include "VazadarSessions/Tracker/TrackerHookIntake.hpp"
#include "VazadarSessions/Tracker/TrackerHeldRequests.hpp"
#include "VazadarSessions/Tracker/TrackerHookServerLink.hpp"
#include "VazadarSessions/Tracker/TrackerRemoteHooks.hpp"
#include "VazadarSessions/Tracker/TrackerSnapshotBuilder.hpp"
#include "VazadarSessions/Tracker/TrackerWorkCounts.hpp"
#include "VazadarSessions/Tracker/ZCodeTaskTitles.hpp"

namespace vazadar {

class HookServer;
class QueueTimer;
class SerialQueue;

class SessionTracker final : public SessionTracking,
                             public SessionTopicTracking,
                             public SessionPinning,
                             public SessionTrackerExtras,
                             public ZCodeTaskTitles,
                             public KimiSessionTitles,
                             public BackgroundSessionFiltering,
                             public HiddenBackgroundSessionsReporting,
                             public CodexDesktopBusLogging,
                             public AwayApprovalHosting,
                             public TestControlHosting,
                             public AdapterAPIHosting,
                             private TrackerSourceHost,
                             private CodexDecisionHost,
                             public std::enable_shared_from_this<SessionTracker> {
public:
    using Environment = SessionTrackerEnvironment;
    using ControlHandler = SessionTrackerExtras::ControlHandler;
    using TestControlHandler = TestControlHosting::Handler;
    using AwayObserver = AwayApprovalHosting::Observer;
    using GrantMatcher = AwayApprovalHosting::GrantMatcher;
    using Answers = SessionTrackerExtras::Answers;

    static constexpr int64_t backlogLimit = TrackerHookIntake::backlogLimit;
    static constexpr int64_t backlogByteLimit = TrackerHookIntake::backlogByteLimit;
    static constexpr size_t questionReleaseLimit = TrackerHeldRequests::questionReleaseLimit;

    using WorkCounts = TrackerWorkCounts;

    static std::shared_ptr<SessionTracker> create(Environment environment);
    ~SessionTracker();
    SessionTracker(const SessionTracker&) = delete;
    SessionTracker& operator=(const SessionTracker&) = delete;

    // Lifecycle. Refused (listenerFailed) when called on the state queue.
    std::expected<void, SessionTrackerError> start(const SessionTrackingConfiguration& configuration) override;
    void stop() override;

    // AdapterAPIHosting
    std::expected<void, AdapterAPIError> setAdapterAPIEnabled(bool enabled, const std::filesystem::path& discoveryFile) override;
    std::expected<void, AdapterAPIError> rotateAdapterAPIToken() override;
    AdapterAPIStatus adapterAPIStatus() const override;
    void setExternalAdapterPolicy(const std::unordered_set<AgentKind>& allowed, const std::unordered_set<AgentKind>& disabled,
                                  const std::unordered_map<AgentKind, std::string>& fingerprints) override;
    void setAgentHues(const std::unordered_map<AgentKind, double>& hues) override;
    bool sendTap(const std::string& uid) override;
    std::vector<ExternalAdapterInfo> externalAdapters() const override;
    std::optional<AdaptersObserver> onExternalAdaptersChange() const override;
    void setOnExternalAdaptersChange(std::optional<AdaptersObserver> observer) override;
    void modifyOnExternalAdaptersChange(const std::function<void(std::optional<AdaptersObserver>&)>& update) override;

    // Published reads and callbacks.
    std::vector<SessionSnapshot> sessions() const override;
    TopicCatalog topicCatalog() const override;
    ObserverID addObserver(SessionObserver observer) override;
    void removeObserver(ObserverID id) override;
    void setHiddenBackgroundSessionsHandler(std::function<void()> handler) override;
    void setDesktopBusLog(std::function<void(const std::string&)> log) override;
    SessionTrackerDiagnostics diagnostics() const override;
    AgentHookHealth hookHealth(const AgentKind& agent) const override;
    std::unordered_map<AgentKind, AgentHookHealth> hookHealth() const;
    HookServerState hookServerState() const override;
    std::optional<HookEndpoint> hookEndpoint() const override;
    std::optional<ControlHandler> onControl() const override;
    void setOnControl(std::optional<ControlHandler> handler) override;
    void modifyOnControl(const std::function<void(std::optional<ControlHandler>&)>& update) override;
    std::optional<TestControlHandler> onTestControl() const override;
    void setOnTestControl(std::optional<TestControlHandler> handler) override;
    void modifyOnTestControl(const std::function<void(std::optional<TestControlHandler>&)>& update) override;
    void setAwayApprovalObserver(AwayObserver observer) override;
    void setAwaySessionGrantMatcher(GrantMatcher matcher) override;
    std::optional<QuestionRelease> questionRelease(const std::string& requestID) const override;
    std::optional<std::string> zcodeTaskTitle(const std::string& taskID) const override;
    std::optional<std::string> kimiSessionTitle(const std::string& sessionID) const override;

    // A decoded event from the application.
    void receiveHookEvent(HookEvent event) override;

    // Which agents the keypad answers (some through their own channel), and which run.
    void setApprovalAgents(std::unordered_set<AgentKind> agents) override;
    void setEnabledAgents(std::unordered_set<AgentKind> agents) override;
    void setRemoteHostConnected(const std::string& alias, bool connected) override;

    // Keypad decisions and answers, routed to the holder of the request by its id's prefix or
    // its target; the completion is called exactly once, also when no holder is left.
    bool canDecideApproval(const PendingApprovalInfo& approval) override;
    void decideApproval(const PendingApprovalInfo& info, bool allow,
                        std::function<void(ApprovalDecisionOutcome)> completion) override;
    ApprovalDecisionOutcome decideHeldApproval(const std::string& requestID, bool allow) override;
    void answerQuestion(const std::string& requestID, const std::string& digest, const Answers& answers,
                        std::function<void(QuestionAnswerOutcome)> completion) override;
    QuestionAnswerOutcome answerHeldQuestion(const std::string& requestID, const std::string& digest,
                                             const Answers& answers) override;

    // The Away engine's calls; never on the state queue. Native Codex requests are not held by
    // the hook server: extending or releasing them does nothing.
    void extendAwayHold(const std::string& requestID, Date until) override;
    void releaseAwayHold(const std::string& requestID) override;
    ApprovalDecisionOutcome decideAwayApproval(const std::string& requestID, bool allow) override;
    QuestionAnswerOutcome answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                             const Answers& answers) override;

    // Presentation settings and commands; each returns at once and works on the state queue.
    void setPinned(const SessionSnapshot& snapshot, bool pinned) override;
    void notePadInput() override;
    void setReorderOn(ReorderOn policy) override;
    void setRecencyMinutes(int64_t minutes) override;
    void setShowsBackgroundSessions(bool shows) override;
    void applyTopicChange(TopicPreferences preferences, std::set<std::string> retained) override;
    void applyTopicPreference(std::set<std::string> topicIDs) override;
    void applyTopicEdit(const std::string& sessionUID, const std::string& topicID, int64_t slot, bool pinned) override;
    void setExpectedHookAgents(std::unordered_set<AgentKind> agents) override;
    void dispatchSourceRequest(const std::string& sessionID) override;
    void dispatchSourceRequestForAgent(const std::string& sessionID, const AgentKind& agent) override;
    void markRead(const std::string& uid) override;

    // Work done so far (snapshot builds, publications, transcript reads).
    WorkCounts workCounts();

    static std::string sessionUID(const AgentKind& agent, const std::string& host, const std::string& id);
    static std::string recordUID(const SessionRecord& record);
    static SessionKey identityKey(const SessionRecord& record);

private:
    explicit SessionTracker(Environment environment);

    friend struct SessionTrackerTestAccess;

    int64_t generation();
    // Runs `work` on the state queue and waits (inline when already there).
    void onStateQueue(const std::function<void(SessionTracker&)>& work);

    // State-queue operations.
    void publish(Date now);
    void schedulePublish();
    void scheduleStateWork(double delay, std::function<void()> work);
    void performTick(int64_t generation);
    // The ordered snapshot list of a publication pass.
    std::vector<SessionSnapshot> buildSnapshots(Date now);
    void applyHookEvent(const HookEvent& event);
    // A Codex or ZCode event from a remote host.
    void applyRemoteHookEvent(const HookEvent& event);
    // Drops a session's user and topic pins.
    void unpinKey(const SessionKey& key);

    // The host side of the native Codex decision route (state queue).
    bool codexDecisionsOn() const override;
    Date decisionNow() const override;

    // The host side of the source seam (state queue).
    Records& records() override;
    void endSession(const SessionKey& key, Date now) override;
    const std::vector<SessionSnapshot>& lastPublished() const override;
    SessionTrackerDiagnostics& stateDiagnostics() override;
    bool isEnabled(const AgentKind& agent) const override;
    bool isRemoteHostDown(const std::string& host) const override;
    bool isPinned(const SessionKey& key) const override;
    double recencyWindow() const override;
    void releaseSubagentApproval(const std::string& sessionUID, const std::string& agentID) override;
    const std::set<std::string>& connectedRemoteHosts() const override;
    const std::map<SessionKey, RemoteCodexSession>& remoteSessions() const override;
    void logDiagnostic(const std::string& line) override;
    bool showsBackground() const override;
    std::optional<PendingApprovalInfo> heldApproval(const std::string& sessionUID, SessionActivity activity) override;
    void noteZCodeApprovalActivity(const std::string& sessionUID, SessionActivity activity) override;
    void pruneZCodeApprovalWatch() override;
    // The running source of an agent, as the state queue knows it.
    TrackerSource* stateSource(const AgentKind& kind) const;

    // Lifecycle.
    void teardown();
    void resetState();
    void releaseNativeCodexAwayRequests();
    // Announces the native Codex requests the pass shows that the keypad can decide, and
    // releases the ones no longer shown: all releases first, each request once.
    void syncNativeCodexAwayRequests(const std::vector<SessionSnapshot>& snapshots, Date now);
    // Made once by create: the hook intake and the hook server link, bound to `self`.
    void makeHookIntake(const std::shared_ptr<SessionTracker>& self);
    // Connects the adapter API's source to the state queue and the adapter list.
    void linkAdapterAPI(const std::shared_ptr<SessionTracker>& self);

    // Hook dispatch: what the intake decoded for the current run.
    void applyDecodedHook(TrackerHookIntake::Decoded result, Date receivedAt);
    void applyServerEvent(const ApprovalServerEvent& event, int64_t generation);
    void forwardAwayServerEvent(const ApprovalServerEvent& event);
    // Lets go of what the held requests handed back, publishing when they changed.
    void releaseOnServer(const TrackerHeldRequests::Change& change);
    void releaseOnServer(const std::string& requestID);
    std::shared_ptr<HookServer> currentServer() const;

    using SourceList = std::vector<std::pair<AgentKind, std::shared_ptr<TrackerSource>>>;
    void acknowledge(const std::string& sessionID, std::optional<AgentKind> agent, std::optional<std::string> host);
    void acknowledgeDone(const std::string& sessionID, std::optional<AgentKind> agent, const std::optional<std::string>& host,
                         const SourceList& sources, bool local);

    // Agent sources and request holders.
    void startSource(const AgentKind& kind, int64_t generation);
    void stopSource(const AgentKind& kind);
    std::shared_ptr<TrackerSource> source(const AgentKind& kind) const;
    // The running sources in the order of the built-in kinds. Takes the publish lock.
    SourceList runningSources() const;
    // Constant; any thread.
    const TrackerSourceTraits& sourceTraits(const AgentKind& kind) const;
    std::shared_ptr<TrackerSource> holder(RequestHolder holder) const override;
    bool keypadAnswers(const AgentKind& agent) const;
    // Releases (answers "{}") every held approval and question of an agent the predicate names.
    void releaseHeldRequests(const std::function<bool(const AgentKind&)>& release);

    // Routes a decision as decideApproval does, completing `box` (also with refusals).
    void deliverDecision(const PendingApprovalInfo& info, bool allow,
                         const std::shared_ptr<OutcomeBox<ApprovalDecisionOutcome>>& box);

    bool onState() const;
    template <class F>
    void postState(F&& work) {
        std::weak_ptr<SessionTracker> weak = weak_from_this();
        postWeak(weak, std::function<void(SessionTracker&)>(std::forward<F>(work)));
    }
    void postWeak(std::weak_ptr<SessionTracker> weak, std::function<void(SessionTracker&)> work);

    // Its own lock.
    ObserverList<const std::vector<SessionSnapshot>&> observers_;

    // Constant after construction.
    Environment env_;
    std::shared_ptr<SerialQueue> stateQueue_;
    // Made by create, kept till the end.
    std::unique_ptr<TrackerHookIntake> intake_;
    std::unique_ptr<TrackerHookServerLink> serverLink_;
    // The adapter API's source: made once with the tracker, not replaced at start.
    std::shared_ptr<TrackerSource> adapterSource_;
    // The same source as the adapter API, and the API's switch; absent without that source.
    std::shared_ptr<ExternalAdapterSource> adapterAPI_;
    std::unique_ptr<AdapterAPIHost> adapterAPIHost_;
    // State queue: the sessions the adapter API's source last published.
    std::vector<AdapterSessionRow> externalSessions_;
    // Checks of native Codex decisions; its methods run on the state queue.
    std::optional<CodexDecisionRoute> codexRoute_;

    // Publish lock.
    mutable std::mutex publishLock_;
    std::shared_ptr<const std::vector<SessionSnapshot>> published_;
    TopicCatalog publishedCatalog_;
    std::function<void()> hiddenBackgroundSessions_;
    SessionTrackerDiagnostics publishedDiagnostics_;
    std::unordered_map<AgentKind, AgentHookHealth> publishedHookHealth_;
    std::shared_ptr<HookServer> server_;
    std::shared_ptr<QueueTimer> tickTimer_;
    std::unordered_map<AgentKind, std::shared_ptr<TrackerSource>> sources_;
    std::map<RequestHolder, std::shared_ptr<TrackerSource>> holders_;
    std::function<void(const std::string&)> desktopLog_;
    std::optional<HookEndpoint> hookEndpoint_;
    AwayObserver awayApprovalObserver_;
    GrantMatcher awaySessionGrantMatcher_;

    // Lifecycle lock.
    mutable std::mutex lifecycleLock_;
    std::optional<std::pair<SessionTrackingConfiguration, int64_t>> running_;

    // Control lock.
    mutable std::mutex controlLock_;
    std::optional<ControlHandler> onControl_;
    std::optional<TestControlHandler> onTestControl_;
    HookServerState serverState_ = HookServerState::stopped();
    std::unordered_set<AgentKind> approveAgents_;
    // The agents as last set, those answered through their own channel included.
    std::unordered_set<AgentKind> keypadAgents_;
    std::unordered_set<AgentKind> enabledAgentsPublished_;

    // State queue.
    int64_t generation_ = 0;
    std::optional<SessionTrackingConfiguration> config_;
    std::unordered_set<AgentKind> enabled_;
    std::unordered_map<AgentKind, Date> hookSeenAt_;
    std::map<SessionKey, SessionRecord> records_;
    GridSessionOrder order_;
    std::map<SessionKey, int64_t> slots_;
    Date lastPadInputAt_ = Date::distantPast();
    ReorderOn reorderOn_ = ReorderOn::turns;
    double recencyWindow_ = 7200;
    // Running sources in start order, as the state queue knows them.
    std::vector<std::pair<AgentKind, std::shared_ptr<TrackerSource>>> stateSources_;
    std::set<std::string> remoteDown_;
    std::set<std::string> connectedRemoteAliases_;
    std::unordered_set<AgentKind> expectedHookAgents_;
    bool publishScheduled_ = false;
    // Names the coalesced publish in flight; any publication voids it.
    uint64_t publishTicket_ = 0;
    double lastPublishUptime_ = -std::numeric_limits<double>::infinity();
    std::vector<SessionSnapshot> lastPublished_;
    WorkCounts workCounts_;
    SessionTrackerDiagnostics stateDiagnostics_;
    // Mirrors of the hook server's held requests, read-only questions and question releases.
    std::optional<TrackerHeldRequests> held_;
    std::optional<TrackerSnapshotBuilder> snapshotBuilder_;
    TopicIndex topicIndex_;
    // Native Codex requests handed to Away: request id to session uid.
    std::map<std::string, std::string> activeNativeCodexAwayRequests_;
    TopicPreferences topicPreferences_;
    std::set<std::string> retainedTopics_;
    std::unordered_map<AgentKind, std::vector<SessionSnapshot>> sourceSessions_;
    TrackerRemoteHooks remoteHooks_;
};

}  // namespace vazadar
