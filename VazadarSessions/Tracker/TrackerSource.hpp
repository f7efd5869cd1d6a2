#pragma once
// The seam through which an agent source (Claude Code, Codex, ZCode, Antigravity, Kimi Code,
// outside adapters) plugs into the tracker. A source is built by a factory of the environment
// at every start of an agent it serves and stopped at teardown.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SessionTrackingConfiguration.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Tracker/RequestHolder.hpp"
#include "VazadarSessions/Tracker/TrackerSourceHost.hpp"
#include "VazadarSessions/Tracker/TrackerWorkCounts.hpp"

namespace vazadar {

struct CodexThreadState;

class SerialQueue;
struct SessionTrackerEnvironment;

class TrackerSource {
public:
    using Answers = std::vector<std::vector<int>>;

    virtual ~TrackerSource() = default;
    // Stops the source on its own queue; never waits for the tracker's state queue.
    virtual void stop() = 0;
    // A hook event of the source's agent, on the tracker's state queue. An event the source
    // does not accept is dropped before the tracker looks at it.
    virtual bool acceptsHookEvent(const HookEvent&) const { return true; }
    virtual void noteHookEvent(const HookEvent&) {}

    // Upkeep of the agent's records on the state queue: once a tick, and for every record with
    // subagents on that tick.
    virtual void tick(Date) {}
    virtual void refreshSubagents(SessionRecord&, Date) {}
    // A record of the agent is about to end (absent when the tracker has none under the key);
    // true keeps the session's pins for a successor.
    virtual bool sessionEnding(const SessionKey&, const SessionRecord*, Date) { return false; }

    // Contributions to a publication pass, on the state queue. `prepareSnapshots` runs first and
    // names sessions shown as subagents of another (helper to parent).
    virtual void prepareSnapshots(Date, std::map<SessionKey, SessionKey>&) {}
    virtual void decorateSnapshot(const SessionRecord&, SessionSnapshot&) const {}
    virtual std::vector<SubagentSnapshot> subagentSnapshots(const SessionRecord&, Date) { return {}; }
    virtual void addSnapshots(std::vector<SessionSnapshot>&, Date) {}
    // Whether hidden background sessions of the agent are reported to the application.
    virtual bool reportsHiddenBackground() const { return false; }
    // Completion, message and activity times of the sessions the source added, for ordering.
    virtual void addOrderingTimes(GridSessionOrder::KeyMap<Date>&, GridSessionOrder::KeyMap<Date>&,
                                  GridSessionOrder::KeyMap<Date>&) const {}
    // Sessions whose place the order keeps while they change identity.
    virtual void addContinuityKeys(GridSessionOrder::KeySet&) const {}
    // Drops cached data of records that are gone.
    virtual void pruneCaches() {}
    virtual void addWorkCounts(TrackerWorkCounts&) const {}
    // Since when the agent has had a turn running that no hook call reported (state queue).
    virtual std::optional<Date> unhookedTurnSince() const { return std::nullopt; }

    // The request holders this source stands for; decisions and answers reach it by them.
    virtual std::vector<RequestHolder> holds() const { return {}; }
    // The request as the source shows it now (a decision must match it exactly). Any thread.
    virtual std::optional<PendingApprovalInfo> pendingApproval(const std::string&) const { return std::nullopt; }
    virtual std::optional<PendingQuestionInfo> pendingQuestion(const std::string&) const { return std::nullopt; }
    // Whether the request can be decided now; may wait for the source's queue.
    virtual bool canDecide(const PendingApprovalInfo&) { return false; }
    // Delivers a decision or answer; the completion is called once, on any queue.
    virtual void decide(const PendingApprovalInfo&, bool, std::function<void(ApprovalDecisionOutcome)> completion) {
        completion(ApprovalDecisionOutcome::unknownRequest);
    }
    virtual void answer(const std::string&, const std::string&, const Answers&,
                        std::function<void(QuestionAnswerOutcome)> completion) {
        completion(QuestionAnswerOutcome::unknownRequest);
    }
    // Requests the source holds open itself (the adapter API), decided synchronously.
    virtual ApprovalDecisionOutcome decideHeld(const std::string&, bool) { return ApprovalDecisionOutcome::unknownRequest; }
    virtual QuestionAnswerOutcome answerHeld(const std::string&, const std::string&, const Answers&) {
        return QuestionAnswerOutcome::unknownRequest;
    }

    // The title of one of the source's items (a ZCode task, a Kimi Code session), for focusing
    // it. Any thread.
    virtual std::optional<std::string> itemTitle(const std::string&) const { return std::nullopt; }

    // Remote hosts, on the state queue: a host's event stream connected or dropped, and a remote
    // session of the agent changed.
    virtual void remoteHostsChanged() {}
    virtual void remoteSessionsChanged() {}
    // The request a native channel of the agent shows for a thread on a host (state queue).
    virtual std::optional<PendingApprovalInfo> nativeApproval(const std::string&, const std::string&) const {
        return std::nullopt;
    }
    // Codex: corrects the shown activity of a thread of a remote host (the desktop bus first,
    // then the host's app-server), and the question that thread shows; none: the thread's own.
    virtual void correctRemoteActivity(const std::string&, const std::string&, bool, DerivedActivity&) const {}
    virtual std::optional<std::optional<PendingQuestionInfo>> remoteQuestion(const CodexThreadState&, SessionActivity,
                                                                             const std::string&, Date) const {
        return std::nullopt;
    }

    // Settings and read marks the tracker passes on. A source hears at its start and whenever
    // they are set whether the keypad answers its agent and whether its agent's hooks are expected;
    // the adapter API's source hears the agents the keypad answers through held requests.
    virtual void acknowledgeDone(const std::string&) {}
    virtual void setAnswersEnabled(bool) {}
    virtual void setApproveAgents(const std::unordered_set<AgentKind>&) {}
    virtual void setHooksInstalled(bool) {}
};

// What the tracker hands a source at its start. `publish` delivers the sessions the source shows
// ready-made; `post` and `schedule` run work on the state queue. All three drop what arrives
// when their generation is no longer current. `host` is for the state queue only;
// `environment` is the tracker's, valid while the factory runs.
struct TrackerSourceContext {
    int64_t generation = 0;
    SessionTrackingConfiguration configuration;
    const SessionTrackerEnvironment* environment = nullptr;
    std::shared_ptr<SerialQueue> stateQueue;
    TrackerSourceHost* host = nullptr;
    std::function<void(std::vector<SessionSnapshot>)> publish;
    std::function<void(std::function<void()>)> post;
    std::function<void(double delay, std::function<void()>)> schedule;
};

using TrackerSourceFactory = std::function<std::shared_ptr<TrackerSource>(const TrackerSourceContext&)>;

}  // namespace vazadar
