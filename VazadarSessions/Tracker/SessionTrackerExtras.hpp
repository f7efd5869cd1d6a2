#pragma once
// The tracker's operations beyond a plain session feed: hook server state, control route,
// settings pushed by the application, read marks, and keypad decisions and answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarSessions/HookServer/AgentHookHealth.hpp"
#include "VazadarSessions/HookServer/ControlCommand.hpp"
#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/HookServer/HookServerState.hpp"
#include "VazadarSessions/HookServer/SessionTrackerDiagnostics.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Settings/ReorderOn.hpp"

namespace vazadar {

class SessionTrackerExtras {
public:
    using ControlHandler = std::function<void(ControlCommand, std::function<void(ControlReply)>)>;
    using Answers = std::vector<std::vector<int>>;

    virtual ~SessionTrackerExtras() = default;

    virtual HookServerState hookServerState() const = 0;
    virtual std::optional<HookEndpoint> hookEndpoint() const = 0;
    virtual std::optional<ControlHandler> onControl() const = 0;
    virtual void setOnControl(std::optional<ControlHandler> handler) = 0;
    virtual void modifyOnControl(const std::function<void(std::optional<ControlHandler>&)>& update) = 0;
    virtual void setRemoteHostConnected(const std::string& alias, bool connected) = 0;
    virtual SessionTrackerDiagnostics diagnostics() const = 0;
    virtual void setEnabledAgents(std::unordered_set<AgentKind> agents) = 0;
    virtual AgentHookHealth hookHealth(const AgentKind& agent) const = 0;
    virtual void notePadInput() = 0;
    virtual void setReorderOn(ReorderOn policy) = 0;
    virtual void setRecencyMinutes(int64_t minutes) = 0;
    // uid: agent, host and session id joined by "/" (the id may hold further "/").
    virtual void markRead(const std::string& uid) = 0;
    virtual void setExpectedHookAgents(std::unordered_set<AgentKind> agents) = 0;
    virtual void setApprovalAgents(std::unordered_set<AgentKind> agents) = 0;
    // Keypad decisions and answers, routed to the holder of the request. The synchronous
    // forms serve requests held by the hook server or the adapter API; the completion forms
    // call their completion exactly once, possibly later and on another queue.
    virtual ApprovalDecisionOutcome decideHeldApproval(const std::string& requestID, bool allow) = 0;
    virtual void decideApproval(const PendingApprovalInfo& approval, bool allow,
                                std::function<void(ApprovalDecisionOutcome)> completion) = 0;
    virtual QuestionAnswerOutcome answerHeldQuestion(const std::string& requestID, const std::string& digest,
                                                     const Answers& answers) = 0;
    virtual void answerQuestion(const std::string& requestID, const std::string& digest, const Answers& answers,
                                std::function<void(QuestionAnswerOutcome)> completion) = 0;
    virtual std::optional<QuestionRelease> questionRelease(const std::string& requestID) const = 0;
};

}  // namespace vazadar
