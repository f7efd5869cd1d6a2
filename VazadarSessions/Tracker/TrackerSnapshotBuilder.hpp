#pragma once
// Builds the ordered snapshot list of a publication pass from the tracker's records and running
// sources, and keeps the subagent orders and activity starts between passes. Runs on the
// tracker's state queue.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"
#include "VazadarContracts/Topics/TopicPreferences.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Layout/SubagentOrder.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Topics/TopicIndex.hpp"
#include "VazadarSessions/Tracker/ReadyMadeSessions.hpp"
#include "VazadarSessions/Tracker/TrackerRemoteHooks.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class SerialQueue;

class TrackerSnapshotBuilder {
public:
    using Records = std::map<SessionKey, SessionRecord>;
    using SourceList = std::vector<std::pair<AgentKind, std::shared_ptr<TrackerSource>>>;

    // What a pass reads, and updates, of the tracker's state.
    struct Inputs {
        Records& records;
        // Running sources in start order.
        const SourceList& sources;
        // Sessions sources deliver ready-made.
        const std::unordered_map<AgentKind, std::vector<SessionSnapshot>>& sourceSessions;
        // Remote Codex and ZCode sessions; a pass updates their shown activity.
        TrackerRemoteHooks& remoteHooks;
        const std::set<std::string>& remoteDown;
        const std::unordered_set<AgentKind>& enabled;
        const std::unordered_set<AgentKind>& expectedHookAgents;
        GridSessionOrder& order;
        // Slots of the last pass, by session key; replaced by this one's.
        std::map<SessionKey, int64_t>& slots;
        TopicIndex& topicIndex;
        const TopicPreferences& topicPreferences;
        const std::set<std::string>& retainedTopics;
        const SessionTimings& timings;
        Date lastPadInput;
        ReorderOn reorderOn;
        double recencyWindow;
        bool showBackground;
        std::function<std::optional<PendingApprovalInfo>(const std::string& uid, SessionActivity)> heldApproval;
        std::function<std::optional<PendingQuestionInfo>(const std::string& uid, SessionActivity)> heldQuestion;
        // Tells that background sessions are being hidden; true when a handler ran (and may
        // have reached the records).
        std::function<bool()> reportHiddenBackground;
        // Sessions outside adapters pushed, as the adapter API's source last published them.
        const std::vector<AdapterSessionRow>* adapterSessions = nullptr;
    };

    explicit TrackerSnapshotBuilder(std::shared_ptr<SerialQueue> queue);

    std::vector<SessionSnapshot> build(const Inputs& in, Date now);
    // Forgets the subagent orders (a new run).
    void reset();

private:
    struct Since {
        SessionActivity activity;
        Date since;
        // The snapshot pass that last showed the subagent.
        uint64_t pass = 0;
    };
    struct ParentSubagentOrder {
        SubagentOrder order;
        // Activity starts of the subagents shown, by subagent id.
        std::unordered_map<std::string, Since> since;
        // The snapshot pass that last ordered the parent's subagents.
        uint64_t pass = 0;
    };

    static Date lastActivityDate(const SessionRecord& record);
    static std::optional<SubagentSnapshot> helperSubagentSnapshot(const SessionRecord& helper, const std::string& parentUID,
                                                                  Date now, const SessionTimings& timings);
    // Marks what it shows with the current snapshot pass.
    std::vector<SubagentSnapshot> orderSubagents(std::vector<SubagentSnapshot> list, const std::string& parentUID, Date now,
                                                 const Inputs& in);
    // `ordering` holds the done, message and activity times of the records' sessions.
    std::vector<SessionSnapshot> finish(std::vector<SessionSnapshot> snapshots, Date now, const Inputs& in,
                                        TopicIndex::OrderingInputs ordering);

    std::shared_ptr<SerialQueue> queue_;
    bool reportingHiddenBackground_ = false;
    uint64_t snapshotPass_ = 0;
    std::unordered_map<std::string, ParentSubagentOrder> subagentOrders_;
};

}  // namespace vazadar
