#pragma once
// The session source of Kimi Code: reads the sessions under the Kimi Code home folder, folds
// in the report-only hook events, coordinates with local Kimi servers for approvals and
// questions, and publishes an ordered list of snapshots with the sidebar titles.
// All state lives on `queue()`; the public calls hop there.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeServerClient.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeServerManager.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeStore.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiInteractionIdentity.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerSessionRegistry.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiServerStatus.hpp"

namespace vazadar {

class FileWatcher;
class QueueTimer;
class SerialQueue;
struct FileEvent;

class KimiCodeSource : public std::enable_shared_from_this<KimiCodeSource> {
public:
    struct Options {
        std::filesystem::path root;
        double pollInterval = 0.5;
        double recencyWindow = 43200;
        int64_t maxSessions = 8;
        bool useFileEvents = true;
        double fileEventsLatency = 0.05;
        std::function<Date()> now = [] { return Date::now(); };
        std::function<KimiServerEnvelopeCode(const std::string&, const std::string&, const std::string&)> serverResponder;
        std::function<KimiPostReply(const std::string&, const std::string&, const std::string&)> serverPostResponder;
        std::function<std::optional<KimiSnapshotResponse>(const std::string&)> serverSnapshotResponder;
        std::function<std::vector<KimiServerSessionItem>()> serverSessionsResponder;
        std::function<void()> onTokenReread;
        std::shared_ptr<KimiCodeServerManager> serverManager;
        double staleTurnAfter = 1800;
        double serverSessionsInterval = 5;
        double serverSnapshotInterval = 2;
        std::string labelPrefix = "com.vazadar";
        KimiCodeServerClient::Timing clientTiming;

        explicit Options(std::filesystem::path home = {}) : root(std::move(home)) {}
        // $KIMI_CODE_HOME when absolute and at most 4096 bytes, else ~/.kimi-code.
        static Options makeDefault();
        static std::filesystem::path homeFromEnvironment(const char* value, const std::filesystem::path& userHome);
    };

    struct HookState {
        Date receivedAt{};
        std::optional<SessionActivity> activity;
        std::optional<SessionActivity> waiting;
        bool compacting = false;
        std::optional<std::string> toolLabel;
        std::optional<ToolKind> toolKind;
        std::optional<std::string> model;
    };

    struct Output {
        std::vector<SessionSnapshot> sessions;
        std::map<std::string, std::string> sidebarTitles;
        bool operator==(const Output&) const = default;
    };

    static std::shared_ptr<KimiCodeSource> create(Options options, std::function<void(const Output&)> onChange);
    ~KimiCodeSource();

    SerialQueue& queue() const { return *queue_; }
    void start();
    // Runs on the caller's thread when that is the queue, else waits for the queue.
    void stop();
    void receiveHookEvent(HookEvent event);
    void acknowledge(std::string sessionID);
    // The completion runs once, on the queue.
    void decideApproval(PendingApprovalInfo info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion);
    void answerQuestion(std::string requestID, std::string digest, std::vector<std::vector<int>> answers,
                        std::function<void(QuestionAnswerOutcome)> completion);

    // Queue-only views for the tracker source and tests.
    KimiServerStatus serverStatus() const;
    const KimiCodeStore& store() const { return store_; }

private:
    struct Pending {
        std::string owner;
        KimiPendingApproval approval;
    };
    struct PendingAsk {
        std::string owner;
        KimiPendingQuestion question;
    };
    struct Since {
        SessionActivity activity;
        Date since;
    };

    KimiCodeSource(Options options, std::function<void(const Output&)> onChange);

    // Lifecycle, poll and hooks.
    void startOnQueue();
    void stopOnQueue();
    void startFileEvents();
    void handleFileEvents(const std::vector<FileEvent>& events);
    void refresh();
    void applyHookEvent(const HookEvent& event);
    void acknowledgeOnQueue(const std::string& sessionID);

    // Publish.
    void publish();
    bool isTurnStale(const KimiCodeSession& session, const HookState* hook, Date now) const;
    int64_t currentGeneration(const std::string& owner) const;
    void applyPendingItems(const std::string& id, SessionActivity& activity, SessionSnapshot& snapshot, Date now) const;

    // Servers.
    void coordinateServers();
    void clearServerSessions(const std::optional<std::string>& owner);
    void dropOwnerItems(const std::string& owner);
    void receiveInteractionFrame(const KimiWSInteractionFrame& frame, const std::string& owner);
    void serverConnected(const std::string& owner, const KimiCodeServerClient* client);
    void serverDisconnected(const std::string& owner, const KimiCodeServerClient* client);
    void serverTokenRejected(const std::string& owner, const KimiCodeServerClient* client);
    void handleFeatureCheck(KimiFeatureDetectionResult result, const KimiServerInstance& instance,
                            const std::shared_ptr<KimiCodeServerClient>& client, size_t instanceCount);
    void handleSessionList(const std::optional<KimiServerSessionsResponse>& list, const std::string& owner,
                           const std::shared_ptr<KimiCodeServerClient>& client);
    void requestSnapshot(const std::string& owner, const std::string& sessionID,
                         const std::shared_ptr<KimiCodeServerClient>& client);
    void applySnapshot(const std::optional<KimiSnapshotResponse>& response, const std::string& owner,
                       const KimiCodeServerClient* client, int64_t request, const std::string& sessionID);
    void dropPendingInteractions(const std::string& sessionID, const std::string& owner);
    void removeApproval(const std::string& sessionID, const std::string& owner);
    void removeQuestion(const std::string& sessionID, const std::string& owner);
    bool isCurrentClient(const std::string& owner, const KimiCodeServerClient* client) const;
    std::shared_ptr<KimiCodeServerClient> makeClient(const KimiServerInstance& instance, const std::string& token);

    // Answers.
    bool rememberAttempt(const std::string& requestID);
    void fetchSnapshot(const std::string& owner, const std::string& sessionID,
                       std::function<void(std::optional<KimiSnapshotResponse>)> completion);
    void postInteraction(const KimiInteractionIdentity& identity, std::string body, const std::string& expected,
                         std::function<void(KimiPostReply)> completion);
    void decideOnQueue(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> done);
    void answerOnQueue(const std::string& requestID, const std::string& digest,
                       const std::vector<std::vector<int>>& answers, std::function<void(QuestionAnswerOutcome)> done);

    static std::string snapshotKey(const std::string& owner, const std::string& sessionID) {
        return owner + std::string(1, '\0') + sessionID;
    }

    // Constant after construction.
    Options options_;
    std::function<void(const Output&)> onChange_;
    std::shared_ptr<SerialQueue> queue_;
    std::filesystem::path watchRoot_;
    std::shared_ptr<KimiCodeServerManager> serverManager_;

    // Queue only.
    bool running_ = false;
    std::shared_ptr<QueueTimer> timer_;
    KimiCodeStore store_;
    std::map<std::string, KimiCodeSession> rows_;
    bool readable_ = true;
    std::set<std::string> unreadable_;
    std::map<std::string, HookState> hooks_;
    std::map<std::string, Date> doneAt_;
    std::set<std::string> acknowledged_;
    std::map<std::string, Date> firstObserved_;
    std::map<std::string, Since> activitySince_;
    std::optional<Output> previous_;
    bool refreshScheduled_ = false;
    std::unique_ptr<FileWatcher> watcher_;

    std::map<std::string, std::shared_ptr<KimiCodeServerClient>> serverClients_;
    std::map<std::string, int64_t> serverGenerations_;
    std::map<std::string, bool> serverCompatibility_;
    std::map<std::string, Date> serverRetryAt_;
    std::map<std::string, double> serverRetryDelay_;
    std::set<std::string> announcedOwners_;
    std::map<std::string, std::set<std::string>> serverListedSessions_;
    std::map<std::string, std::set<std::string>> serverRunningSessions_;
    std::map<std::string, Date> serverSessionsFetchedAt_;
    std::map<std::string, Date> snapshotPolledAt_;
    std::map<std::string, int64_t> snapshotRequested_;
    std::map<std::string, int64_t> snapshotApplied_;
    KimiServerSessionRegistry sessionRegistry_;
    std::map<std::string, Pending> serverPendingApprovals_;
    std::map<std::string, PendingAsk> serverPendingQuestions_;
    std::map<std::string, KimiServerSessionItem> serverSessionItems_;
    std::set<std::string> ambiguousSessions_;
    std::set<std::string> attemptedInteractions_;
    std::vector<std::string> attemptedInteractionOrder_;
    KimiServerStatus serverStatus_ = KimiServerStatus::noServer;

public:
    static constexpr size_t maxAttemptedInteractions = 1024;
    static constexpr size_t maxHookStates = 512;
};

}  // namespace vazadar
