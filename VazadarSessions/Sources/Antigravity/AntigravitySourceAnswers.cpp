// AntigravitySource: pending questions, their answers and the assistant's latest text.
#include <algorithm>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationState.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravitySource.hpp"

namespace vazadar {

namespace {

bool usable(const auto& transport) { return transport.validatedAtLookup || (transport.isCurrent && transport.isCurrent()); }

std::string questionRequestID(const AntigravityQuestion& q, const std::string& owner) { return q.requestID() + ":" + owner; }

}  // namespace

std::optional<PendingQuestionInfo> AntigravitySource::pendingQuestion(
    const AntigravityConversation& c, bool live, const std::optional<AntigravityQuestionTransport>& transport,
    Date now) const {
    if (!c.question) return std::nullopt;
    const auto& q = *c.question;
    PendingQuestionInfo info;
    info.questions = q.questions;
    auto seen = questionSeen_.find(q.requestID());
    info.requestedAt = seen != questionSeen_.end() ? seen->second : now;
    info.maxAgeSeconds = questionMaxAge;
    if (live && c.notFullyIdle && answersEnabled_ && transport && usable(*transport)) {
        auto requestID = questionRequestID(q, transport->owner);
        if (!attempted_.contains(requestID)) {
            info.requestID = requestID;
            info.digest = q.digest;
        }
    }
    return info;
}

void AntigravitySource::answer(std::string requestID, std::vector<std::vector<int>> answers, std::string digest,
                               std::function<void(QuestionAnswerOutcome)> completion) {
    auto fallback = completion;
    bool queued = queue_->async([weak = weak_from_this(), requestID = std::move(requestID), answers = std::move(answers),
                                 digest = std::move(digest), completion = std::move(completion)]() mutable {
        auto self = weak.lock();
        if (!self) return completion(QuestionAnswerOutcome::disabled);
        self->answerOnQueue(requestID, answers, digest, std::move(completion));
    });
    if (!queued) fallback(QuestionAnswerOutcome::disabled);
}

void AntigravitySource::answerOnQueue(const std::string& requestID, const std::vector<std::vector<int>>& answers,
                                      const std::string& digest, std::function<void(QuestionAnswerOutcome)> completion) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || !answersEnabled_) return completion(QuestionAnswerOutcome::disabled);
    poll();
    auto transport = options_.questionTransport();
    if (!transport || !usable(*transport)) return completion(QuestionAnswerOutcome::unknownRequest);
    const AntigravityConversation* row = nullptr;
    for (const auto& [id, c] : rows_)
        if (c.question && questionRequestID(*c.question, transport->owner) == requestID) row = &c;
    if (!row) return completion(QuestionAnswerOutcome::unknownRequest);
    if (!row->metadataValid || !row->waitingForUser || !row->notFullyIdle || !options_.isRunning() || !row->question)
        return completion(QuestionAnswerOutcome::unknownRequest);
    const auto& q = *row->question;
    if (digest != q.digest) return completion(QuestionAnswerOutcome::stale);
    auto seen = questionSeen_.find(q.requestID());
    Date now = options_.now();
    if (seen == questionSeen_.end() || now.timeIntervalSince(seen->second) > questionMaxAge)
        return completion(QuestionAnswerOutcome::expired);
    if (attempted_.size() >= maxAttempts || attempted_.contains(requestID))
        return completion(QuestionAnswerOutcome::unknownRequest);
    auto body = q.answerBody(answers);
    if (!body) return completion(QuestionAnswerOutcome::invalid);
    attempted_.insert(requestID);
    publish(true);
    std::weak_ptr<AntigravitySource> weak = weak_from_this();
    transport->send(std::move(*body), [weak, completion = std::move(completion)](bool delivered) {
        if (auto self = weak.lock()) {
            self->queue_->async([weak] {
                if (auto again = weak.lock()) again->poll();
            });
        }
        completion(delivered ? QuestionAnswerOutcome::sent : QuestionAnswerOutcome::unknownRequest);
    });
}

void AntigravitySource::pruneText() {
    std::erase_if(text_, [&](const auto& entry) {
        auto row = rows_.find(entry.first);
        if (row == rows_.end() || !row->second.lastUserInputStepIndex) return true;
        const auto& c = row->second;
        int64_t input = *c.lastUserInputStepIndex;
        if (input == entry.second.inputStep) return false;
        int64_t step = entry.second.value.stepIndex;
        return !(input >= 0 && c.stepCount && step > input && step < *c.stepCount);
    });
}

std::optional<double> AntigravitySource::textInterval(const AntigravityConversation& c) const {
    if (isAntigravityBusyStatus(c.status)) return std::min(options_.pollInterval, 0.5);
    TextRevision revision{*c.stepCount, *c.lastUserInputStepIndex, c.updatedAt};
    auto known = textRevisions_.find(c.id);
    if (known != textRevisions_.end() && known->second == revision) return std::nullopt;
    return 2.0;
}

bool AntigravitySource::needsTextRead(const AntigravityConversation& c, Date now) const {
    if (textInFlight_.contains(c.id) || !c.stepCount || !c.lastUserInputStepIndex) return false;
    auto interval = textInterval(c);
    if (!interval) return false;
    auto last = textReads_.find(c.id);
    Date lastRead = last != textReads_.end() ? last->second : Date::distantPast();
    return now.timeIntervalSince(lastRead) >= *interval;
}

void AntigravitySource::scheduleTextReads(Date now) {
    VAZADAR_DCHECK_ON(queue_);
    if (!options_.isRunning()) return;
    std::vector<const AntigravityConversation*> ordered;
    for (const auto& [id, c] : rows_) ordered.push_back(&c);
    std::sort(ordered.begin(), ordered.end(), antigravityNewestFirst);

    std::vector<const AntigravityConversation*> candidates;
    int64_t idleKept = 0;
    for (const auto* c : ordered) {
        if (!c->metadataValid || !c->stepCount || !c->lastUserInputStepIndex ||
            *c->lastUserInputStepIndex >= *c->stepCount)
            continue;
        bool busy = isAntigravityBusyStatus(c->status);
        if (!busy && c->status != "CASCADE_RUN_STATUS_IDLE") continue;
        if (c->notFullyIdle || busy) {
            candidates.push_back(c);
        } else if (now.timeIntervalSince(c->updatedAt) <= options_.recencyWindow && idleKept < options_.maxSessions) {
            ++idleKept;
            candidates.push_back(c);
        }
    }
    auto lastRead = [&](const AntigravityConversation* c) {
        auto found = textReads_.find(c->id);
        return found != textReads_.end() ? found->second : Date::distantPast();
    };
    std::sort(candidates.begin(), candidates.end(), [&](const auto* a, const auto* b) {
        Date ta = lastRead(a), tb = lastRead(b);
        if (ta != tb) return ta < tb;
        return a->id < b->id;
    });
    bool due = std::any_of(candidates.begin(), candidates.end(), [&](const auto* c) { return needsTextRead(*c, now); });
    if (!due && textInFlight_.empty()) return;

    auto transport = options_.textTransport();
    if (!transport || !usable(*transport)) {
        text_.clear();
        textRevisions_.clear();
        textTurnFloors_.clear();
        textOwner_.reset();
        return;
    }
    if (!textOwner_ || *textOwner_ != transport->owner) {
        ++generation_;
        text_.clear();
        textReads_.clear();
        textRevisions_.clear();
        textInFlight_.clear();
        textTurnFloors_.clear();
        textOwner_ = transport->owner;
    }
    for (const auto* c : candidates) {
        if (textInFlight_.size() >= maxTextReads) break;
        if (textInFlight_.contains(c->id)) continue;
        auto interval = textInterval(*c);
        if (!interval || now.timeIntervalSince(lastRead(c)) < *interval) continue;
        int64_t start = std::max<int64_t>({0, *c->lastUserInputStepIndex, *c->stepCount - 32});
        if (auto floor = textTurnFloors_.find(c->id); floor != textTurnFloors_.end()) start = std::max(start, floor->second);
        textReads_[c->id] = now;
        textInFlight_.insert(c->id);
        TextRead request{generation_, transport->owner, *transport, *c,
                         TextRevision{*c->stepCount, *c->lastUserInputStepIndex, c->updatedAt},
                         *c->lastUserInputStepIndex, start};
        std::weak_ptr<AntigravitySource> weak = weak_from_this();
        transport->readSteps(c->id, start, [weak, request](std::optional<std::string> reply) {
            auto self = weak.lock();
            if (!self) return;
            self->queue_->async([weak, request, reply = std::move(reply)] {
                if (auto again = weak.lock()) again->handleTextReply(reply, request);
            });
        });
    }
}

void AntigravitySource::handleTextReply(const std::optional<std::string>& reply, const TextRead& request) {
    VAZADAR_DCHECK_ON(queue_);
    if (!running_ || generation_ != request.generation) return;
    if (!textOwner_ || *textOwner_ != request.owner) return;
    const std::string& id = request.row.id;
    textInFlight_.erase(id);
    if (!request.transport.isCurrent || !request.transport.isCurrent() || !options_.isRunning()) return;
    auto row = rows_.find(id);
    if (row == rows_.end() || row->second.lastUserInputStepIndex != request.inputStep || !row->second.metadataValid) return;
    const auto& r = row->second;
    auto fresh = store_.conversation(id);
    if (!fresh || !fresh->metadataValid || fresh->lastUserInputStepIndex != request.inputStep) return;
    if (!reply || reply->empty()) return;
    auto value = AntigravityResponse::parse(*reply, id, request.startStep);
    if (!value) return;
    auto existing = text_.find(id);
    int64_t lowest = existing != text_.end() ? existing->second.value.stepIndex : -1;
    if (value->stepIndex < lowest) return;
    auto floorEntry = textTurnFloors_.find(id);
    int64_t floor = floorEntry != textTurnFloors_.end() ? floorEntry->second : 0;
    if (!r.notFullyIdle && fresh->notFullyIdle && r.stepCount) floor = std::max(floor, *r.stepCount);
    else floor = std::max<int64_t>(floor, 0);
    if (value->stepIndex < floor) return;
    Date changedAt = options_.now();
    if (existing != text_.end() && existing->second.value.text == value->text &&
        existing->second.value.messageID == value->messageID)
        changedAt = existing->second.changedAt;
    text_[id] = TextState{std::move(*value), request.inputStep, changedAt};
    textRevisions_[id] = request.revision;
    publish(true);
}

}  // namespace vazadar
