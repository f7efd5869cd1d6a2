// Held permission requests and questions: parsed off the server queue, admitted, held with
// a deadline, answered exactly once.
#include <array>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "VazadarSessions/HookServer/HTTPConnection.hpp"
#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"
#include "VazadarSessions/HookServer/HookServer.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

constexpr std::array<std::string_view, 4> zcodeToolsNeverHeld = {"AskUserQuestion", "ExitPlanMode", "CreateWorkflow",
                                                                 "AmendWorkflow"};

bool isZCodeToolNeverHeld(std::string_view toolName) {
    for (auto name : zcodeToolsNeverHeld)
        if (name == toolName) return true;
    return false;
}

std::string sessionUIDFor(const AgentKind& agent, const std::string& sessionID) { return agent.rawValue + "/local/" + sessionID; }

}  // namespace

struct HookServer::ParsedHold {
    AgentKind agent;
    std::string body;
    bool question = false;
    Reply reply;
    uint64_t nonce = 0;
    Date receivedAt;
    std::weak_ptr<HTTPConnection> connection;
    std::optional<ApprovalFields> fields;
    std::optional<HeldQuestion> heldQuestion;
    std::optional<std::string> inputDigest;
};

void HookServer::beginHold(const AgentKind& agent, std::string body, bool question,
                           const std::shared_ptr<HTTPConnection>& connection, Reply reply) {
    if (approvalsInParse_ > maxRequestsInParse - 1) {
        reply(noDecisionReply());
        return;
    }
    if (question) {
        if (agent != AgentKind::claudeCode || questionsInParse_ > maxQuestionsInParse - 1) {
            reply(noDecisionReply());
            return;
        }
        ++questionsInParse_;
    }
    ++approvalsInParse_;
    ++approvalNonce_;
    auto parsed = std::make_shared<ParsedHold>();
    parsed->agent = agent;
    parsed->body = std::move(body);
    parsed->question = question;
    parsed->reply = std::move(reply);
    parsed->nonce = approvalNonce_;
    parsed->receivedAt = now();
    parsed->connection = connection;
    std::weak_ptr<HookServer> weak = weak_from_this();
    approvalParseQueue_->async([weak, parsed] {
        parsed->fields = ApprovalFields::fromBody(parsed->body);
        if (parsed->question) {
            parsed->heldQuestion = heldQuestion(parsed->body);
        } else if (parsed->body.size() <= maxKeptBodyBytes) {
            parsed->inputDigest = hookInputDigest(parsed->body);
        }
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, parsed] {
            if (auto server = weak.lock()) server->admitHeldRequest(parsed);
        });
    });
}

void HookServer::admitHeldRequest(std::shared_ptr<ParsedHold> parsed) {
    --approvalsInParse_;
    if (parsed->question) --questionsInParse_;
    auto connection = parsed->connection.lock();
    if (!connection || connection->closed) return;
    const AgentKind& agent = parsed->agent;
    if ((agent != AgentKind::claudeCode && agent != AgentKind::zcode) || !options_.approvalPolicy ||
        !options_.approvalPolicy(agent)) {
        parsed->reply(noDecisionReply());
        return;
    }
    if (!parsed->fields) {
        parsed->reply(noDecisionReply());
        return;
    }
    const ApprovalFields& fields = *parsed->fields;
    if (!parsed->question) {
        if (InteractiveTools::contains(fields.toolName)) {
            parsed->reply(noDecisionReply());
            return;
        }
        if (agent == AgentKind::zcode && isZCodeToolNeverHeld(fields.toolName)) {
            parsed->reply(noDecisionReply());
            return;
        }
        std::string sessionUID = sessionUIDFor(agent, fields.sessionID);
        if (parsed->inputDigest && options_.sessionGrantMatcher &&
            options_.sessionGrantMatcher(sessionUID, agent, fields.toolName, *parsed->inputDigest)) {
            AppLog::log("Allowed " + fields.toolName + " for " + sessionUID + " under a session-wide grant without asking.");
            parsed->reply(approvalDecisionReply(true));
            return;
        }
        registerHold(parsed, connection);
        return;
    }
    if (!parsed->heldQuestion) {
        parsed->reply(noDecisionReply());
        return;
    }
    parsed->inputDigest = parsed->heldQuestion->digest;
    registerHold(parsed, connection);
}

void HookServer::registerHold(std::shared_ptr<ParsedHold> parsed, const std::shared_ptr<HTTPConnection>& connection) {
    const ApprovalFields& fields = *parsed->fields;
    std::string sessionUID = sessionUIDFor(parsed->agent, fields.sessionID);
    std::string requestID = sessionUID + (parsed->question ? "#q" : "#") + approvalGeneration_ + "-n" + std::to_string(parsed->nonce);

    std::vector<std::string> superseded;
    for (const auto& id : approvalOrder_) {
        const auto& info = pendingApprovals_.at(id).info;
        if (info.sessionUID == sessionUID && info.kind.isQuestion == parsed->question) superseded.push_back(id);
    }
    for (const auto& id : superseded) respond(id, noDecisionReply());

    if (pendingApprovals_.size() >= maxHeldRequests) {
        parsed->reply(noDecisionReply());
        return;
    }
    std::string body;
    std::optional<std::string> digest = parsed->inputDigest;
    double hold;
    if (!parsed->question) {
        size_t kept = 0;
        for (const auto& [id, entry] : pendingApprovals_) kept += entry.body.size();
        if (parsed->body.size() <= maxKeptBodyBytes && kept + parsed->body.size() <= options_.maxTotalBodyBytes) {
            body = parsed->body;
        } else {
            digest.reset();
        }
        hold = options_.approvalHold;
    } else {
        size_t questions = 0;
        for (const auto& [id, entry] : pendingApprovals_)
            if (entry.info.kind.isQuestion) ++questions;
        if (questions >= maxHeldQuestions) {
            parsed->reply(noDecisionReply());
            return;
        }
        body = parsed->body;
        hold = options_.questionHold;
    }

    HeldApproval info;
    info.requestID = requestID;
    info.sessionUID = sessionUID;
    info.agent = parsed->agent;
    info.agentID = fields.agentID;
    info.toolName = fields.toolName;
    info.commandSummary = fields.command;
    info.receivedAt = parsed->receivedAt;
    info.toolUseID = fields.toolUseID;
    info.turnID = fields.turnID;
    info.requestText = fields.requestText;
    info.shortenedBySource = fields.shortenedBySource;
    info.inputDigest = digest;
    info.kind = parsed->question ? HeldApproval::Kind::question(parsed->heldQuestion->questions, parsed->heldQuestion->digest)
                                 : HeldApproval::Kind::approval();

    std::weak_ptr<HookServer> weak = weak_from_this();
    PendingApproval entry;
    entry.info = info;
    entry.deadline = parsed->receivedAt.addingTimeInterval(hold);
    entry.timer = queue_->asyncAfter(hold, [weak, requestID] {
        if (auto self = weak.lock()) self->timeOutHeld(requestID);
    });
    entry.connection = connection;
    entry.reply = parsed->reply;
    entry.body = std::move(body);
    pendingApprovals_.emplace(requestID, std::move(entry));
    approvalOrder_.push_back(requestID);
    if (options_.onApproval) options_.onApproval(ApprovalServerEvent::held(std::move(info)));
}

void HookServer::respond(const std::string& pendingID, std::optional<HTTPResponse> response) {
    auto it = pendingApprovals_.find(pendingID);
    if (it == pendingApprovals_.end()) return;
    PendingApproval entry = std::move(it->second);
    pendingApprovals_.erase(it);
    std::erase(approvalOrder_, pendingID);
    if (entry.timer) entry.timer->cancel();
    if (response && entry.reply) entry.reply(*response);
    if (options_.onApproval) options_.onApproval(ApprovalServerEvent::released(pendingID, entry.info.sessionUID));
}

void HookServer::timeOutHeld(const std::string& requestID) { respond(requestID, noDecisionReply()); }

void HookServer::releaseHeld(const std::string& requestID) {
    std::weak_ptr<HookServer> weak = weak_from_this();
    queue_->async([weak, requestID] {
        if (auto self = weak.lock()) self->respond(requestID, noDecisionReply());
    });
}

void HookServer::releaseHeldNow(const std::string& requestID) { respond(requestID, noDecisionReply()); }

void HookServer::extendHold(const std::string& requestID, Date until) {
    queue_->sync([&] {
        auto it = pendingApprovals_.find(requestID);
        if (it == pendingApprovals_.end()) return;
        PendingApproval& entry = it->second;
        Date cap = entry.info.receivedAt.addingTimeInterval(maxExtendedHold);
        Date target = until < cap ? until : cap;
        if (!(target > entry.deadline)) return;
        entry.deadline = target;
        double remaining = target.timeIntervalSince(now());
        if (remaining < 0) remaining = 0;
        if (entry.timer) entry.timer->cancel();
        std::weak_ptr<HookServer> weak = weak_from_this();
        entry.timer = queue_->asyncAfter(remaining, [weak, requestID] {
            if (auto self = weak.lock()) self->timeOutHeld(requestID);
        });
    });
}

ApprovalDecisionOutcome HookServer::decide(const std::string& requestID, bool allow, bool fromPhone) {
    return queue_->sync([&] {
        auto it = pendingApprovals_.find(requestID);
        if (it == pendingApprovals_.end() || it->second.info.kind.isQuestion) return ApprovalDecisionOutcome::unknownRequest;
        const PendingApproval& entry = it->second;
        if (!options_.approvalPolicy || !options_.approvalPolicy(entry.info.agent)) return ApprovalDecisionOutcome::disabled;
        Date current = now();
        bool fresh = fromPhone ? !(current > entry.deadline)
                               : current.timeIntervalSince(entry.info.receivedAt) <= keypadApprovalWindow;
        if (!fresh) {
            respond(requestID, noDecisionReply());
            return ApprovalDecisionOutcome::expired;
        }
        respond(requestID, approvalDecisionReply(allow));
        return ApprovalDecisionOutcome::delivered;
    });
}

ApprovalDecisionOutcome HookServer::decideApproval(const std::string& requestID, bool allow) { return decide(requestID, allow, false); }

ApprovalDecisionOutcome HookServer::decideAwayApproval(const std::string& requestID, bool allow) {
    return decide(requestID, allow, true);
}

QuestionAnswerOutcome HookServer::answer(const std::string& requestID, const std::string& digest,
                                         const std::vector<std::vector<int>>& answers, bool fromPhone) {
    return queue_->sync([&] {
        auto it = pendingApprovals_.find(requestID);
        if (it == pendingApprovals_.end() || !it->second.info.kind.isQuestion) return QuestionAnswerOutcome::unknownRequest;
        const PendingApproval& entry = it->second;
        if (!options_.approvalPolicy || !options_.approvalPolicy(entry.info.agent)) return QuestionAnswerOutcome::disabled;
        Date current = now();
        bool fresh = fromPhone ? !(current > entry.deadline)
                               : current.timeIntervalSince(entry.info.receivedAt) <= keypadQuestionWindow;
        if (!fresh) {
            respond(requestID, noDecisionReply());
            return QuestionAnswerOutcome::expired;
        }
        if (digest != entry.info.kind.digest) return QuestionAnswerOutcome::stale;
        if (!answersMatchQuestions(answers, entry.info.kind.questions)) return QuestionAnswerOutcome::invalid;
        auto reply = questionAnswerReply(entry.body, entry.info.kind.questions, answers);
        if (!reply) return QuestionAnswerOutcome::invalid;
        respond(requestID, std::move(*reply));
        return QuestionAnswerOutcome::delivered;
    });
}

QuestionAnswerOutcome HookServer::answerQuestion(const std::string& requestID, const std::string& digest,
                                                 const std::vector<std::vector<int>>& answers) {
    return answer(requestID, digest, answers, false);
}

QuestionAnswerOutcome HookServer::answerAwayQuestion(const std::string& requestID, const std::string& digest,
                                                     const std::vector<std::vector<int>>& answers) {
    return answer(requestID, digest, answers, true);
}

}  // namespace vazadar
