#pragma once
// The checks a keypad or phone decision on a native Codex request (app server or desktop bus)
// passes before the request's holder gets it. Runs on the tracker's state queue.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Sources/Codex/CodexDecisionHost.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class SerialQueue;

class CodexDecisionRoute {
public:
    using Answers = TrackerSource::Answers;
    // `handOver`, when given, is asked just before the holder gets the decision; false drops it.
    using HandOver = std::function<bool()>;

    // A phone decision: refused at once, or the request as it stands now.
    struct AwayLookup {
        std::optional<ApprovalDecisionOutcome> immediate;
        std::optional<PendingApprovalInfo> request;
    };

    // The host outlives the route.
    CodexDecisionRoute(std::shared_ptr<SerialQueue> queue, CodexDecisionHost& host);

    void decideAppServer(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion,
                         const HandOver& handOver = {}) const;
    void decideDesktop(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion,
                       const HandOver& handOver = {}) const;
    void answerDesktop(const std::string& requestID, const std::string& digest, const Answers& answers,
                       std::function<void(QuestionAnswerOutcome)> completion, const HandOver& handOver = {}) const;
    bool canDecideAppServer(const PendingApprovalInfo& approval) const;
    AwayLookup lookupAway(const std::string& requestID, bool allow) const;
    // The request as the published list or, failing that, its holder shows it.
    std::optional<PendingApprovalInfo> findPending(const std::string& requestID) const;

    // How long a desktop question can be answered after it was asked.
    static constexpr double questionAnswerWindow = 600;

private:
    std::shared_ptr<SerialQueue> queue_;
    CodexDecisionHost& host_;
};

}  // namespace vazadar
