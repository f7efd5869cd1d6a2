// What the desktop bus source sends: the choice of threads to follow, following broadcasts with
// their time-outs and retries, approval decisions and question answers, and the bookkeeping
// that ends every decision in exactly one outcome.
#include <algorithm>
#include <array>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"

namespace vazadar {

std::string CodexDesktopBusSource::newRequestID() {
    std::array<unsigned char, 16> bytes{};
    if (!secureRandomBytes(bytes)) {
        std::string fallback = randomHexToken(16);
        for (size_t i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(std::stoi(fallback.substr(i * 2, 2), nullptr, 16));
    }
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

void CodexDesktopBusSource::updateTargets(std::vector<ThreadTarget> targets) {
    queue_->async([weak = weak_from_this(), targets = std::move(targets)] {
        if (auto self = weak.lock()) self->applyTargets(targets);
    });
}

void CodexDesktopBusSource::applyTargets(const std::vector<ThreadTarget>& targets) {
    VAZADAR_DCHECK_ON(queue_);
    std::vector<ThreadTarget> valid;
    for (const auto& target : targets)
        if (isValidID(target.id) && isValidID(target.hostID)) valid.push_back(target);
    size_t limit = static_cast<size_t>(std::clamp(options_.maxThreads, 1, 128));
    if (valid.size() > limit) valid.resize(limit);
    std::map<std::string, ThreadTarget> next;
    std::set<std::string> conflicting;
    for (const auto& target : valid) {
        auto [found, inserted] = next.emplace(target.id, target);
        if (!inserted && found->second.hostID != target.hostID) conflicting.insert(target.id);
    }
    for (const auto& id : conflicting) next.erase(id);

    std::vector<ThreadTarget> dropped;
    for (const auto& [id, current] : targets_) {
        auto found = next.find(id);
        if (found == next.end() || found->second.hostID != current.hostID) dropped.push_back(current);
    }
    for (const auto& current : dropped) {
        if (clientID_) setFollowing(current, false);
        forget(current.id, false);
    }
    std::vector<std::string> added;
    for (const auto& [id, target] : next) {
        auto current = targets_.find(id);
        if (current == targets_.end() || current->second.hostID != target.hostID) added.push_back(id);
    }
    for (const auto& [id, target] : next) {
        if (!expired_.contains(id)) continue;
        auto current = targets_.find(id);
        std::optional<Date> before = current == targets_.end() ? std::nullopt : current->second.activityAt;
        if (before != target.activityAt) requestedRetry_.insert(id);
    }
    targets_ = std::move(next);
    if (clientID_) {
        for (const auto& id : added) follow(id);
        retryExpired();
    }
    publish();
}

void CodexDesktopBusSource::setFollowing(const ThreadTarget& target, bool following) {
    if (!clientID_) return;
    send(Message{{"type", "broadcast"},
                 {"method", "thread-stream-following-changed"},
                 {"sourceClientId", *clientID_},
                 {"version", 1},
                 {"params", JSONValue::Object{{"conversationId", target.id},
                                              {"hostId", target.hostID},
                                              {"following", following}}}});
}

void CodexDesktopBusSource::follow(const std::string& thread) {
    if (expired_.contains(thread)) {
        requestedRetry_.insert(thread);
        return;
    }
    auto target = targets_.find(thread);
    if (target == targets_.end() || !clientID_ || awaiting_.contains(thread)) return;
    awaiting_[thread] = uptime() + options_.snapshotTimeout;
    setFollowing(target->second, true);
}

void CodexDesktopBusSource::forget(const std::string& thread, bool invalidate) {
    questionSender_.forgetThread(thread);
    states_.erase(thread);
    owners_.erase(thread);
    if (invalidate) {
        invalidIdentities_.insert(thread);
    } else {
        authoritative_.erase(thread);
        invalidIdentities_.erase(thread);
    }
    revisions_.erase(thread);
    awaiting_.erase(thread);
    covered_.erase(thread);
    std::vector<std::string> failing;
    for (const auto& [id, answer] : answers_)
        if (answer.threadID == thread) failing.push_back(id);
    for (const auto& id : failing) failAnswer(id);
    expired_.erase(thread);
    requestedRetry_.erase(thread);
}

void CodexDesktopBusSource::failAnswer(const std::string& requestID) {
    auto found = answers_.find(requestID);
    if (found == answers_.end()) return;
    Completion completion = std::move(found->second.completion);
    answers_.erase(found);
    completion(AnswerOutcome::failed);
}

void CodexDesktopBusSource::retryExpired() {
    double now = uptime();
    std::vector<std::string> due;
    for (const auto& thread : requestedRetry_) {
        auto found = expired_.find(thread);
        if (found != expired_.end() && found->second <= now) due.push_back(thread);
    }
    for (const auto& thread : due) {
        expired_.erase(thread);
        requestedRetry_.erase(thread);
        follow(thread);
    }
}

void CodexDesktopBusSource::expire(const std::string& thread) {
    forget(thread, true);
    expired_[thread] = uptime() + expiryBlock;
    if (auto target = targets_.find(thread); target != targets_.end()) setFollowing(target->second, false);
    publish();
}

void CodexDesktopBusSource::resync(const std::string& thread, bool keepRequests, bool invalidate) {
    questionSender_.dropAuthority(thread);
    if (invalidate) invalidIdentities_.insert(thread);
    auto state = states_.find(thread);
    if (keepRequests && state != states_.end()) {
        for (auto& request : state->second.requests) request.canDecide = false;
    } else {
        auto target = targets_.find(thread);
        states_[thread] = ThreadState{target != targets_.end() ? target->second.hostID : "local", {}, std::nullopt};
    }
    follow(thread);
    publish();
}

void CodexDesktopBusSource::settleAnswers() {
    double now = uptime();
    std::vector<std::string> settled;
    for (const auto& [id, answer] : answers_)
        if (answer.acknowledged && answer.removed) settled.push_back(id);
    for (const auto& id : settled) {
        auto found = answers_.find(id);
        if (found == answers_.end()) continue;
        Answer answer = std::move(found->second);
        answers_.erase(found);
        answer.completion(answer.deadline < now ? AnswerOutcome::sent : AnswerOutcome::delivered);
    }
}

void CodexDesktopBusSource::decide(const std::string& thread, const std::string& identity, const std::string& decision,
                                   Completion completion) {
    VAZADAR_DCHECK_ON(queue_);
    auto refuse = [&] { completion(AnswerOutcome::refused); };
    if (!running_ || disabled_ || !clientID_ || !socket_) return refuse();
    if (awaiting_.contains(thread) || !covered_.contains(thread)) return refuse();
    auto owner = owners_.find(thread);
    auto state = states_.find(thread);
    if (owner == owners_.end() || state == states_.end()) return refuse();
    auto request = std::find_if(state->second.requests.begin(), state->second.requests.end(),
                                [&](const Request& r) { return r.identity == identity; });
    if (request == state->second.requests.end()) return refuse();
    bool known = decision == "accept" || decision == "decline" || decision == "cancel";
    if (request->hostID != "local" || !request->canDecide || !known ||
        std::find(request->allowedDecisions.begin(), request->allowedDecisions.end(), decision) ==
            request->allowedDecisions.end())
        return refuse();
    if (attempted_.contains(request->fingerprint)) return refuse();
    if (attempted_.size() > maxAttempted - 1) {
        disableIncompatible();
        return refuse();
    }
    std::string fingerprint = request->fingerprint;
    std::string method = request->method;
    JSONValue nativeID = request->nativeID.json();
    attempted_.insert(fingerprint);
    for (auto& r : state->second.requests)
        if (r.fingerprint == fingerprint) r.canDecide = false;
    publish();
    std::string requestID = newRequestID();
    auto revision = revisions_.find(thread);
    answers_[requestID] = Answer{thread,  owner->second, fingerprint, revision == revisions_.end() ? 0 : revision->second,
                                 false,   false,         uptime() + options_.snapshotTimeout,
                                 std::move(completion)};
    send(Message{{"type", "request"},
                 {"requestId", requestID},
                 {"sourceClientId", *clientID_},
                 {"targetClientId", owner->second},
                 {"version", 1},
                 {"method", method == "item/commandExecution/requestApproval" ? "thread-follower-command-approval-decision"
                                                                              : "thread-follower-file-approval-decision"},
                 {"params", JSONValue::Object{{"conversationId", thread}, {"requestId", nativeID}, {"decision", decision}}}});
}

void CodexDesktopBusSource::submitUserInput(const std::string& thread, const std::string& identity,
                                            const std::string& digest, const std::vector<std::vector<int>>& selections,
                                            Completion completion) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || disabled_ || !socket_) return completion(AnswerOutcome::refused);
    if (awaiting_.contains(thread) || !covered_.contains(thread)) return completion(AnswerOutcome::refused);
    auto state = states_.find(thread);
    if (state == states_.end()) return completion(AnswerOutcome::refused);
    auto request = std::find_if(state->second.requests.begin(), state->second.requests.end(),
                                [&](const Request& r) { return r.identity == identity; });
    if (request == state->second.requests.end() || !request->canAnswerQuestion || !request->questionAnswer ||
        request->questionAnswer->digest != digest)
        return completion(AnswerOutcome::refused);

    const CodexDesktopQuestionAnswerSender::Authority* authority = questionSender_.authority(thread);
    const CodexDesktopQuestionAnswerSender::Pending* pending = nullptr;
    if (authority)
        for (const auto& candidate : authority->requests)
            if (candidate.identity == identity) {
                pending = &candidate;
                break;
            }
    std::optional<JSONValue> payload;
    if (pending) payload = CodexDesktopQuestionAnswerSender::answersPayload(selections, pending->question.questions);
    if (!questionSender_.canSubmit(thread, identity, digest) || !questionSender_.clientID() || !pending || !payload) {
        publish();
        completion(AnswerOutcome::refused);
        publish();
        return;
    }
    questionSender_.noteAttempted(pending->fingerprint);
    std::string requestID = newRequestID();
    std::weak_ptr<CodexDesktopBusSource> weak = weak_from_this();
    Message message{{"type", "request"},
                    {"requestId", requestID},
                    {"sourceClientId", *questionSender_.clientID()},
                    {"targetClientId", authority->owner},
                    {"version", 1},
                    {"method", "thread-follower-submit-user-input"},
                    {"params", JSONValue::Object{{"conversationId", thread},
                                                 {"requestId", pending->nativeID},
                                                 {"response", *payload}}}};
    CodexDesktopQuestionAnswerSender::Attempt attempt{
        thread, authority->owner, authority->revision, pending->fingerprint, digest, pending->nativeKey,
        uptime() + options_.snapshotTimeout, false, false,
        [weak, thread, completion = std::move(completion)](AnswerOutcome outcome) {
            auto self = weak.lock();
            if (!self) return completion(outcome);
            self->finishUserInput(outcome, thread, completion);
        }};
    questionSender_.record(requestID, std::move(attempt));
    send(message);
    publish();
}

void CodexDesktopBusSource::finishUserInput(AnswerOutcome outcome, const std::string& thread,
                                            const Completion& completion) {
    if (outcome == AnswerOutcome::failed) resync(thread, true, true);
    publish();
    completion(outcome);
}

}  // namespace vazadar
