// Approvals and answers from the keys: refused unless they still match exactly what the
// right server holds, confirmed against a fresh snapshot, then posted.
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeSource.hpp"

namespace vazadar {

bool KimiCodeSource::rememberAttempt(const std::string& requestID) {
    if (attemptedInteractions_.contains(requestID)) return false;
    attemptedInteractions_.insert(requestID);
    attemptedInteractionOrder_.push_back(requestID);
    if (attemptedInteractionOrder_.size() > maxAttemptedInteractions) {
        attemptedInteractions_.erase(attemptedInteractionOrder_.front());
        attemptedInteractionOrder_.erase(attemptedInteractionOrder_.begin());
    }
    return true;
}

void KimiCodeSource::fetchSnapshot(const std::string& owner, const std::string& sessionID,
                                   std::function<void(std::optional<KimiSnapshotResponse>)> completion) {
    VAZADAR_DCHECK_ON(queue_);
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    auto back = [weak, completion = std::move(completion)](std::optional<KimiSnapshotResponse> response) {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, completion, response = std::move(response)] {
            if (weak.lock()) completion(response);
        });
    };
    if (auto client = serverClients_.find(owner); client != serverClients_.end())
        return client->second->fetchSnapshot(sessionID, back);
    if (options_.serverSnapshotResponder) return back(options_.serverSnapshotResponder(sessionID));
    if (!options_.serverResponder && !options_.serverPostResponder) return back(std::nullopt);
    KimiSnapshotData data;
    if (auto a = serverPendingApprovals_.find(sessionID); a != serverPendingApprovals_.end())
        data.pending_approvals = std::vector<KimiPendingApproval>{a->second.approval};
    if (auto q = serverPendingQuestions_.find(sessionID); q != serverPendingQuestions_.end())
        data.pending_questions = std::vector<KimiPendingQuestion>{q->second.question};
    back(KimiSnapshotResponse{0, data, std::nullopt});
}

void KimiCodeSource::postInteraction(const KimiInteractionIdentity& identity, std::string body,
                                     const std::string& expected, std::function<void(KimiPostReply)> completion) {
    VAZADAR_DCHECK_ON(queue_);
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    auto back = [weak, completion = std::move(completion)](KimiPostReply reply) {
        auto self = weak.lock();
        if (!self) return;
        self->queue_->async([weak, completion, reply = std::move(reply)] {
            if (weak.lock()) completion(reply);
        });
    };
    if (options_.serverPostResponder)
        return back(options_.serverPostResponder(identity.sessionID, identity.interactionID, body));
    if (options_.serverResponder) {
        auto code = options_.serverResponder(identity.sessionID, identity.interactionID, body);
        return back(KimiPostReply{code, 200,
                                  code == KimiServerEnvelopeCode::success ? std::optional<std::string>(expected)
                                                                          : std::nullopt});
    }
    if (auto client = serverClients_.find(identity.owner); client != serverClients_.end())
        return client->second->postInteraction(identity.sessionID, identity.interactionID, std::move(body), back);
    back(KimiPostReply{KimiServerEnvelopeCode::unknown, 0, std::nullopt});
}

void KimiCodeSource::decideApproval(PendingApprovalInfo info, bool allow,
                                    std::function<void(ApprovalDecisionOutcome)> completion) {
    queue_->async([weak = weak_from_this(), info = std::move(info), allow, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return completion(ApprovalDecisionOutcome::unknownRequest);
        self->decideOnQueue(info, allow, completion);
    });
}

void KimiCodeSource::decideOnQueue(const PendingApprovalInfo& info, bool allow,
                                   std::function<void(ApprovalDecisionOutcome)> done) {
    VAZADAR_DCHECK_ON(queue_);
    using O = ApprovalDecisionOutcome;
    if (!running_) return done(O::unknownRequest);
    auto identity = KimiInteractionIdentity::parse(info.requestID);
    if (!identity) return done(O::unknownRequest);
    if (!rememberAttempt(info.requestID)) return done(O::unknownRequest);
    const std::string& sessionID = identity->sessionID;
    auto stored = serverPendingApprovals_.find(sessionID);
    // Expiry is judged from the stored request, not from the caller's copy.
    if (stored == serverPendingApprovals_.end() || stored->second.owner != identity->owner ||
        stored->second.approval.approval_id != identity->interactionID)
        return done(O::unknownRequest);
    auto rebuilt = stored->second.approval.pendingApprovalInfo(stored->second.owner, identity->generation);
    if (!rebuilt) return done(O::unknownRequest);
    if (options_.now().timeIntervalSince(rebuilt->requestedAt) > rebuilt->maxAgeSeconds) return done(O::expired);
    if (ambiguousSessions_.contains(sessionID) || sessionRegistry_.hasMultipleOwners(sessionID)) return done(O::unknownRequest);
    if (currentGeneration(identity->owner) != identity->generation) return done(O::unknownRequest);
    if (rebuilt->requestID != info.requestID) return done(O::unknownRequest);

    std::string expected = allow ? "approved" : "rejected";
    std::string body = encodeKimiApprovalDecision(allow ? KimiApprovalDecisionType::approved : KimiApprovalDecisionType::rejected);
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    KimiInteractionIdentity id = *identity;
    std::string requestID = info.requestID;
    fetchSnapshot(id.owner, sessionID, [weak, id, requestID, body, expected, done](std::optional<KimiSnapshotResponse> snapshot) {
        auto self = weak.lock();
        if (!self) return done(O::unknownRequest);
        if (!snapshot || snapshot->code != 0 || !snapshot->data) {
            self->dropPendingInteractions(id.sessionID, id.owner);
            return done(O::unknownRequest);
        }
        bool listed = false, same = false;
        if (snapshot->data->pending_approvals) {
            for (const auto& a : *snapshot->data->pending_approvals) {
                if (a.approval_id != id.interactionID || a.session_id != id.sessionID) continue;
                if (!listed) {
                    auto info = a.pendingApprovalInfo(id.owner, id.generation);
                    same = info && info->requestID == requestID;
                }
                listed = true;
            }
        }
        if (!same) {
            if (!listed) {
                self->removeApproval(id.sessionID, id.owner);
                self->publish();
            }
            return done(O::unknownRequest);
        }
        self->queue_->async([weak, id, body, expected, done] {
            auto source = weak.lock();
            if (!source) return done(O::unknownRequest);
            source->postInteraction(id, body, expected, [weak, id, expected, done](KimiPostReply reply) {
                auto s = weak.lock();
                if (!s) return done(O::unknownRequest);
                bool delivered = reply.httpStatus == 200 && reply.code == KimiServerEnvelopeCode::success &&
                                 reply.outcome == expected;
                bool gone = reply.code == KimiServerEnvelopeCode::interactionNotFound ||
                            reply.code == KimiServerEnvelopeCode::alreadyResolved;
                if (delivered || gone) {
                    s->removeApproval(id.sessionID, id.owner);
                    s->publish();
                }
                done(delivered ? O::delivered : O::unknownRequest);
            });
        });
    });
}

void KimiCodeSource::answerQuestion(std::string requestID, std::string digest, std::vector<std::vector<int>> answers,
                                    std::function<void(QuestionAnswerOutcome)> completion) {
    queue_->async([weak = weak_from_this(), requestID = std::move(requestID), digest = std::move(digest),
                   answers = std::move(answers), completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return completion(QuestionAnswerOutcome::unknownRequest);
        self->answerOnQueue(requestID, digest, answers, completion);
    });
}

void KimiCodeSource::answerOnQueue(const std::string& requestID, const std::string& digest,
                                   const std::vector<std::vector<int>>& answers,
                                   std::function<void(QuestionAnswerOutcome)> done) {
    VAZADAR_DCHECK_ON(queue_);
    using O = QuestionAnswerOutcome;
    if (!running_) return done(O::unknownRequest);
    auto identity = KimiInteractionIdentity::parse(requestID);
    if (!identity) return done(O::unknownRequest);
    if (!rememberAttempt(requestID)) return done(O::unknownRequest);
    const std::string& sessionID = identity->sessionID;
    if (ambiguousSessions_.contains(sessionID) || sessionRegistry_.hasMultipleOwners(sessionID) ||
        currentGeneration(identity->owner) != identity->generation)
        return done(O::unknownRequest);
    auto stored = serverPendingQuestions_.find(sessionID);
    if (stored == serverPendingQuestions_.end() || stored->second.owner != identity->owner ||
        stored->second.question.question_id != identity->interactionID)
        return done(O::unknownRequest);
    auto rebuilt = stored->second.question.pendingQuestionInfo(stored->second.owner, currentGeneration(identity->owner));
    if (!rebuilt || rebuilt->digest != digest) return done(O::stale);
    if (rebuilt->requestID != requestID) return done(O::unknownRequest);
    if (options_.now().timeIntervalSince(rebuilt->requestedAt) > rebuilt->maxAgeSeconds) return done(O::expired);
    auto body = encodeKimiQuestionAnswers(stored->second.question.questions, answers);
    if (!body) return done(O::invalid);

    const std::string expected = "answered";
    std::weak_ptr<KimiCodeSource> weak = weak_from_this();
    KimiInteractionIdentity id = *identity;
    fetchSnapshot(id.owner, sessionID, [weak, id, requestID, digest, body = *body, expected, done](std::optional<KimiSnapshotResponse> snapshot) {
        auto self = weak.lock();
        if (!self) return done(O::unknownRequest);
        if (!snapshot || snapshot->code != 0 || !snapshot->data) {
            self->dropPendingInteractions(id.sessionID, id.owner);
            return done(O::unknownRequest);
        }
        bool listed = false, same = false;
        if (snapshot->data->pending_questions) {
            for (const auto& q : *snapshot->data->pending_questions) {
                if (q.question_id != id.interactionID || q.session_id != id.sessionID) continue;
                if (!listed) {
                    auto info = q.pendingQuestionInfo(id.owner, id.generation);
                    same = info && info->digest == digest && info->requestID == requestID;
                }
                listed = true;
            }
        }
        if (!same) {
            if (!listed) {
                self->removeQuestion(id.sessionID, id.owner);
                self->publish();
            }
            return done(O::unknownRequest);
        }
        self->queue_->async([weak, id, body, expected, done] {
            auto source = weak.lock();
            if (!source) return done(O::unknownRequest);
            source->postInteraction(id, body, expected, [weak, id, expected, done](KimiPostReply reply) {
                auto s = weak.lock();
                if (!s) return done(O::unknownRequest);
                bool delivered = reply.httpStatus == 200 && reply.code == KimiServerEnvelopeCode::success &&
                                 reply.outcome == expected;
                bool gone = reply.code == KimiServerEnvelopeCode::interactionNotFound ||
                            reply.code == KimiServerEnvelopeCode::alreadyResolved;
                if (delivered || gone) {
                    s->removeQuestion(id.sessionID, id.owner);
                    s->publish();
                }
                if (delivered) return done(O::delivered);
                if (reply.code == KimiServerEnvelopeCode::invalidRequest) return done(O::invalid);
                done(O::unknownRequest);
            });
        });
    });
}

}  // namespace vazadar
