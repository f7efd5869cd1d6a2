#include "VazadarSessions/HookServer/HeldRequestStore.hpp"

#include <array>

#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/HookPayload/ApprovalFields.hpp"
#include "VazadarSessions/HookServer/HTTPConnection.hpp"
#include "VazadarSessions/HookServer/HookDecisionReplies.hpp"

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

struct HeldRequestStore::ParsedHold {
    AgentKind agent;
    ParsedHookBody body;
    bool question = false;
    Reply reply;
    uint64_t nonce = 0;
    Date receivedAt;
    std::weak_ptr<HTTPConnection> connection;
    std::optional<ApprovalFields> fields;
    std::optional<HeldQuestion> heldQuestion;
    std::optional<std::string> inputDigest;
};

HeldRequestStore::HeldRequestStore(std::shared_ptr<const HookServerOptions> options, std::shared_ptr<SerialQueue> queue,
                                   std::shared_ptr<SerialQueue> parseQueue)
    : options_(std::move(options)), queue_(std::move(queue)), parseQueue_(std::move(parseQueue)),
      generation_(randomUUIDText()) {}

void HeldRequestStore::beginHold(const AgentKind& agent, ParsedHookBody body, bool question,
                                 const std::shared_ptr<HTTPConnection>& connection, Reply reply) {
    VAZADAR_DCHECK_ON(queue_);
    if (requestsInParse_ > maxRequestsInParse - 1) {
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
    ++requestsInParse_;
    ++nonce_;
    auto parsed = std::make_shared<ParsedHold>();
    parsed->agent = agent;
    parsed->body = std::move(body);
    parsed->question = question;
    parsed->reply = std::move(reply);
    parsed->nonce = nonce_;
    parsed->receivedAt = options_->currentDate();
    parsed->connection = connection;
    std::weak_ptr<HeldRequestStore> weak = weak_from_this();
    parseQueue_->async([weak, parsed] {
        parsed->fields = ApprovalFields::fromBody(parsed->body);
        if (parsed->question) {
            parsed->heldQuestion = heldQuestion(parsed->body);
        } else if (parsed->body.byteCount() <= maxKeptBodyBytes) {
            parsed->inputDigest = hookInputDigest(parsed->body);
        }
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, parsed] {
            if (auto store = weak.lock()) store->admit(parsed);
        });
    });
}

void HeldRequestStore::admit(std::shared_ptr<ParsedHold> parsed) {
    VAZADAR_DCHECK_ON(queue_);
    --requestsInParse_;
    if (parsed->question) --questionsInParse_;
    auto connection = parsed->connection.lock();
    if (!connection || connection->closed) return;
    const AgentKind& agent = parsed->agent;
    if ((agent != AgentKind::claudeCode && agent != AgentKind::zcode) || !options_->approvalPolicy ||
        !options_->approvalPolicy(agent)) {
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
        if (parsed->inputDigest && options_->sessionGrantMatcher &&
            options_->sessionGrantMatcher(sessionUID, agent, fields.toolName, *parsed->inputDigest)) {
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

void HeldRequestStore::supersedeHeldFor(const std::string& sessionUID, bool question) {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<std::string> superseded;
    for (const auto& id : order_) {
        const auto& info = pending_.at(id).info;
        if (info.sessionUID == sessionUID && info.kind.isQuestion == question) superseded.push_back(id);
    }
    for (const auto& id : superseded) respond(id, noDecisionReply());
}

void HeldRequestStore::registerHold(std::shared_ptr<ParsedHold> parsed, const std::shared_ptr<HTTPConnection>& connection) {
    VAZADAR_DCHECK_ON(queue_);
    const ApprovalFields& fields = *parsed->fields;
    std::string sessionUID = sessionUIDFor(parsed->agent, fields.sessionID);
    std::string requestID = sessionUID + (parsed->question ? "#q" : "#") + generation_ + "-n" + std::to_string(parsed->nonce);
    supersedeHeldFor(sessionUID, parsed->question);

    if (pending_.size() >= maxHeldRequests) {
        parsed->reply(noDecisionReply());
        return;
    }
    ParsedHookBody body;
    std::optional<std::string> digest = parsed->inputDigest;
    double hold;
    if (!parsed->question) {
        size_t kept = 0;
        for (const auto& [id, entry] : pending_) kept += entry.body.byteCount();
        if (parsed->body.byteCount() <= maxKeptBodyBytes && kept + parsed->body.byteCount() <= options_->maxTotalBodyBytes) {
            body = parsed->body;
        } else {
            digest.reset();
        }
        hold = options_->approvalHold;
    } else {
        size_t questions = 0;
        for (const auto& [id, entry] : pending_)
            if (entry.info.kind.isQuestion) ++questions;
        if (questions >= maxHeldQuestions) {
            parsed->reply(noDecisionReply());
            return;
        }
        body = parsed->body;
        hold = options_->questionHold;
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

    PendingApproval entry;
    entry.info = info;
    entry.deadline = parsed->receivedAt.addingTimeInterval(hold);
    entry.timer = timeOutAfter(hold, requestID);
    entry.connection = connection;
    entry.reply = parsed->reply;
    entry.body = std::move(body);
    pending_.emplace(requestID, std::move(entry));
    order_.push_back(requestID);
    if (options_->onApproval) options_->onApproval(ApprovalServerEvent::held(std::move(info)));
}

std::shared_ptr<QueueTimer> HeldRequestStore::timeOutAfter(double seconds, const std::string& requestID) {
    VAZADAR_DCHECK_ON(queue_);
    std::weak_ptr<HeldRequestStore> weak = weak_from_this();
    return queue_->asyncAfter(seconds, [weak, requestID] {
        if (auto self = weak.lock()) self->respond(requestID, noDecisionReply());
    });
}

void HeldRequestStore::respond(const std::string& requestID, std::optional<HTTPResponse> response) {
    VAZADAR_DCHECK_ON(queue_);
    auto it = pending_.find(requestID);
    if (it == pending_.end()) return;
    PendingApproval entry = std::move(it->second);
    pending_.erase(it);
    std::erase(order_, requestID);
    if (entry.timer) entry.timer->cancel();
    if (response && entry.reply) entry.reply(*response);
    if (options_->onApproval) options_->onApproval(ApprovalServerEvent::released(requestID, entry.info.sessionUID));
}

void HeldRequestStore::releaseConnection(const std::shared_ptr<HTTPConnection>& connection) {
    VAZADAR_DCHECK_ON(queue_);
    auto order = order_;
    for (const auto& id : order) {
        auto entry = pending_.find(id);
        if (entry == pending_.end()) continue;
        auto held = entry->second.connection.lock();
        if (!held || held == connection) respond(id, std::nullopt);
    }
}

void HeldRequestStore::releaseAll() {
    VAZADAR_DCHECK_ON(queue_);
    auto order = order_;
    for (const auto& id : order) respond(id, std::nullopt);
}

void HeldRequestStore::extendHold(const std::string& requestID, Date until) {
    VAZADAR_DCHECK_ON(queue_);
    auto it = pending_.find(requestID);
    if (it == pending_.end()) return;
    PendingApproval& entry = it->second;
    Date cap = entry.info.receivedAt.addingTimeInterval(maxExtendedHold);
    Date target = until < cap ? until : cap;
    if (!(target > entry.deadline)) return;
    entry.deadline = target;
    double remaining = target.timeIntervalSince(options_->currentDate());
    if (remaining < 0) remaining = 0;
    if (entry.timer) entry.timer->cancel();
    entry.timer = timeOutAfter(remaining, requestID);
}

ApprovalDecisionOutcome HeldRequestStore::decide(const std::string& requestID, bool allow, bool fromPhone) {
    VAZADAR_DCHECK_ON(queue_);
    auto it = pending_.find(requestID);
    if (it == pending_.end() || it->second.info.kind.isQuestion) return ApprovalDecisionOutcome::unknownRequest;
    const PendingApproval& entry = it->second;
    if (!options_->approvalPolicy || !options_->approvalPolicy(entry.info.agent)) return ApprovalDecisionOutcome::disabled;
    Date current = options_->currentDate();
    bool fresh = fromPhone ? !(current > entry.deadline)
                           : current.timeIntervalSince(entry.info.receivedAt) <= keypadApprovalWindow;
    if (!fresh) {
        respond(requestID, noDecisionReply());
        return ApprovalDecisionOutcome::expired;
    }
    respond(requestID, approvalDecisionReply(allow));
    return ApprovalDecisionOutcome::delivered;
}

QuestionAnswerOutcome HeldRequestStore::answer(const std::string& requestID, const std::string& digest,
                                               const std::vector<std::vector<int>>& answers, bool fromPhone) {
    VAZADAR_DCHECK_ON(queue_);
    auto it = pending_.find(requestID);
    if (it == pending_.end() || !it->second.info.kind.isQuestion) return QuestionAnswerOutcome::unknownRequest;
    const PendingApproval& entry = it->second;
    if (!options_->approvalPolicy || !options_->approvalPolicy(entry.info.agent)) return QuestionAnswerOutcome::disabled;
    Date current = options_->currentDate();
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
}

std::vector<HeldApproval> HeldRequestStore::heldApprovals() const {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<HeldApproval> out;
    for (const auto& id : order_) out.push_back(pending_.at(id).info);
    return out;
}

}  // namespace vazadar
