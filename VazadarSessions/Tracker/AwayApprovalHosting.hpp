#pragma once
// The phone (Away) side's way into the holders of permission requests and questions. Every
// call is synchronous; none may be made from the tracker's state queue.
#include <functional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Tracker/AwayApprovalLifecycleEvent.hpp"

namespace vazadar {

class AwayApprovalHosting {
public:
    using Observer = std::function<void(const AwayApprovalLifecycleEvent&)>;
    using GrantMatcher = std::function<bool(const std::string& sessionUID, const AgentKind&, const std::string& toolName,
                                            const std::string& inputDigest)>;

    virtual ~AwayApprovalHosting() = default;

    virtual void setAwayApprovalObserver(Observer observer) = 0;
    virtual void setAwaySessionGrantMatcher(GrantMatcher matcher) = 0;
    virtual void extendAwayHold(const std::string& requestID, Date until) = 0;
    virtual void releaseAwayHold(const std::string& requestID) = 0;
    virtual ApprovalDecisionOutcome decideAwayApproval(const std::string& requestID, bool allow) = 0;
    virtual QuestionAnswerOutcome answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                                     const std::vector<std::vector<int>>& answers) = 0;
};

}  // namespace vazadar
