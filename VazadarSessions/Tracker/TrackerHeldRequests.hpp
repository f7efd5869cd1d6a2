#pragma once
// The tracker's copy of the hook server's held requests (see HeldRequestMirror.hpp), the
// read-only questions seen in Claude Code's hooks, and how recent held questions ended.
// Pure state: whatever it lets go of it hands back as request ids for the tracker to release
// on the server. Runs on the tracker's state queue, but for the event counter the server link
// bumps and the question releases other threads read (behind their own lock).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeApprovalWatch.hpp"
#include "VazadarSessions/Tracker/TrackerSourceTraits.hpp"

namespace vazadar {

class HookServer;
class SerialQueue;

class TrackerHeldRequests {
public:
    static constexpr size_t questionReleaseLimit = 16;

    // What applying a change let go of, in order, and whether snapshots must be published again.
    struct Change {
        std::vector<std::string> release;
        bool changed = false;
    };

    // `traits` tell which agents are answered through their own channel.
    TrackerHeldRequests(std::shared_ptr<SerialQueue> queue, std::unordered_map<AgentKind, TrackerSourceTraits> traits);

    // Forgets the held requests and read-only questions of a run.
    void reset();

    // A held or released event from the server. Requests of agents answered through their own
    // channel are let go as they arrive.
    Change applyServerEvent(const ApprovalServerEvent& event);
    // Counts an event the server sent; any thread.
    void noteServerEventSent() { ++serverEventsSent_; }
    // Counts an event that reached the state queue, applied or dropped.
    void noteServerEventApplied();
    // A request let go of here, now awaiting the server's released event.
    void noteReleasing(const std::string& requestID);

    // Lets go of the session's held requests a later hook event of the same agent supersedes.
    Change supersede(const HookEvent& event, const std::string& uid);
    // Keeps or drops the session's read-only question as Claude Code's hooks show it.
    void updateReadOnlyQuestions(const HookEvent& event, const std::string& uid);
    // Lets go of every held approval and question of an agent the predicate names.
    std::vector<std::string> releaseWhere(const std::function<bool(const AgentKind&)>& release);
    // Lets go of the session's held approval when a subagent `agentID` asked for it.
    std::optional<std::string> releaseSubagentApproval(const std::string& uid, const std::string& agentID);
    // Lets go of a ZCode session's held approval once it was seen waiting for it and no longer is.
    std::optional<std::string> noteZCodeActivity(const std::string& uid, SessionActivity activity);
    // Forgets the waiting marks of ZCode approvals no longer held.
    void pruneZCodeWatch();

    // What a snapshot shows of the session's held requests.
    std::optional<PendingApprovalInfo> approvalInfo(const std::string& uid, SessionActivity activity) const;
    std::optional<PendingQuestionInfo> questionInfo(const std::string& uid, SessionActivity activity) const;

    // Debug and test builds: aborts when the maps no longer mirror the server's held requests;
    // skipped while events are in flight.
    void checkMirror(HookServer& server) const;

    // How a held question ended, for the most recent few; any thread.
    std::optional<QuestionRelease> questionRelease(const std::string& requestID) const;

private:
    friend struct SessionTrackerTestAccess;

    void recordQuestionRelease(const std::string& requestID, QuestionRelease release);
    bool answeredElsewhere(const AgentKind& agent) const;

    std::shared_ptr<SerialQueue> queue_;
    // Constant after construction.
    std::unordered_map<AgentKind, TrackerSourceTraits> traits_;
    // Latest held permission request and question per session uid.
    std::map<std::string, HeldApproval> approvals_;
    std::map<std::string, HeldApproval> questionHolds_;
    // Held requests let go of here whose release the server has not reported yet.
    std::unordered_set<std::string> releasingHeld_;
    // Held and released events the servers sent (counted on their queues) and applied here.
    std::atomic<uint64_t> serverEventsSent_{0};
    uint64_t serverEventsApplied_ = 0;
    ZCodeApprovalWatch zcodeApprovalWatch_;
    std::map<std::string, PendingQuestionInfo> readOnlyQuestions_;

    mutable std::mutex releasesLock_;
    std::vector<std::pair<std::string, QuestionRelease>> questionReleases_;
};

}  // namespace vazadar
