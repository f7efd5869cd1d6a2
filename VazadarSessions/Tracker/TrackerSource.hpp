#pragma once
// The seam through which an agent source (Codex, ZCode, Antigravity, Kimi Code, outside
// adapters) plugs into the tracker. A source is built by a factory of the environment at
// every start of an agent it serves and stopped at teardown.
#include <functional>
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
#include "VazadarSessions/Tracker/RequestHolder.hpp"

namespace vazadar {

class TrackerSource {
public:
    using Answers = std::vector<std::vector<int>>;

    virtual ~TrackerSource() = default;
    // Stops the source on its own queue; never waits for the tracker's state queue.
    virtual void stop() = 0;
    // A hook event of the source's agent, on the tracker's state queue.
    virtual void noteHookEvent(const HookEvent&) {}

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

    // Settings and read marks the tracker passes on.
    virtual void acknowledgeDone(const std::string&) {}
    virtual void setAnswersEnabled(bool) {}
    virtual void setApproveAgents(const std::unordered_set<AgentKind>&) {}
    virtual void setHooksInstalled(bool) {}
};

// What a source hands back on every change: the sessions it shows. Delivered to the tracker's
// state queue; dropped when its generation is no longer current.
struct TrackerSourceContext {
    int64_t generation = 0;
    std::function<void(std::vector<SessionSnapshot>)> publish;
};

using TrackerSourceFactory = std::function<std::shared_ptr<TrackerSource>(const TrackerSourceContext&)>;

}  // namespace vazadar
