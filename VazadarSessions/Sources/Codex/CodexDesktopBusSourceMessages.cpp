// What the desktop bus source does with each message it receives: discovery, responses to its
// own requests, clients arriving and leaving, requests to announce following again, and thread
// state snapshots and patches with their revision and owner checks.
#include <algorithm>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"

namespace vazadar {

namespace {

std::optional<std::string> stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.member(key);
    auto text = value ? value->stringValue() : std::nullopt;
    if (!text) return std::nullopt;
    return std::string(*text);
}

bool isSuccess(const JSONValue& message) {
    const JSONValue* result = message.member("result");
    const JSONValue* ok = result && result->objectValue() ? result->member("ok") : nullptr;
    return stringMember(message, "resultType") == std::optional<std::string>("success") && ok &&
           ok->boolValue() == std::optional(true);
}

}  // namespace

void CodexDesktopBusSource::handleMessage(const JSONValue& message) {
    VAZADAR_DCHECK_ON(queue_);
    auto type = stringMember(message, "type");
    if (!type) return;
    auto method = stringMember(message, "method");
    if (*type == "client-discovery-request") return handleDiscovery(message);
    if (*type == "response") return handleResponse(message);
    if (*type != "broadcast" || !method) return;
    if (*method == "client-status-changed") return handleClientStatus(message);
    if (*method == "thread-stream-following-status-requested") return handleFollowingRequested(message);
    if (*method == "thread-stream-state-changed") return handleStateChange(message);
}

void CodexDesktopBusSource::handleDiscovery(const JSONValue& message) {
    auto requestID = stringMember(message, "requestId");
    if (!requestID || !isValidID(*requestID)) return disableIncompatible();
    send(Message{{"type", "client-discovery-response"},
                 {"requestId", *requestID},
                 {"response", JSONValue::Object{{"canHandle", false}}}});
}

void CodexDesktopBusSource::handleResponse(const JSONValue& message) {
    auto requestID = stringMember(message, "requestId");
    if (!requestID) return;
    if (initializeID_ && *initializeID_ == *requestID) return handleInitializeResponse(message);
    auto answer = answers_.find(*requestID);
    bool success = isSuccess(message);
    if (answer != answers_.end()) {
        if (success) {
            answer->second.acknowledged = true;
            return settleAnswers();
        }
        std::string thread = answer->second.threadID;
        failAnswer(*requestID);
        return resync(thread, true, true);
    }
    questionSender_.handleResponse(*requestID, success, uptime());
}

void CodexDesktopBusSource::handleInitializeResponse(const JSONValue& message) {
    if (message.member("version") && intValue(message.member("version")) != std::optional<int64_t>(0))
        return disableIncompatible();
    if (stringMember(message, "method") != std::optional<std::string>("initialize")) return disableIncompatible();
    if (stringMember(message, "resultType") != std::optional<std::string>("success")) return disableIncompatible();
    const JSONValue* result = message.member("result");
    auto clientID = result && result->objectValue() ? stringMember(*result, "clientId") : std::nullopt;
    if (!clientID || !isValidID(*clientID)) return disableIncompatible();
    questionSender_.connected(*clientID);
    clientID_ = *clientID;
    initializeID_.reset();
    initializeDeadline_.reset();
    connectedAt_ = uptime();
    nextAttempt_ = -std::numeric_limits<double>::infinity();
    std::vector<std::string> threads;
    for (const auto& [id, target] : targets_) threads.push_back(id);
    for (const auto& id : threads) follow(id);
    publish();
}

void CodexDesktopBusSource::handleClientStatus(const JSONValue& message) {
    const JSONValue* params = message.member("params");
    bool isObject = params && params->objectValue();
    auto status = isObject ? stringMember(*params, "status") : std::nullopt;
    auto clientID = isObject ? stringMember(*params, "clientId") : std::nullopt;
    auto sender = stringMember(message, "sourceClientId");
    bool owns = false;
    if (clientID)
        for (const auto& [thread, owner] : owners_)
            if (owner == *clientID) owns = true;
    if (status == std::optional<std::string>("disconnected") && clientID && owns) {
        if (intValue(message.member("version")) != std::optional<int64_t>(0)) return disableIncompatible();
        if (sender != clientID) return disableIncompatible();
        if (departedOwners_.size() >= maxDepartedOwners) return disableIncompatible();
        departedOwners_.insert(*clientID);
        std::vector<std::string> owned;
        for (const auto& [thread, owner] : owners_)
            if (owner == *clientID) owned.push_back(thread);
        std::vector<std::string> failing;
        for (const auto& [id, answer] : answers_)
            if (std::find(owned.begin(), owned.end(), answer.threadID) != owned.end()) failing.push_back(id);
        for (const auto& id : failing) failAnswer(id);
        for (const auto& thread : owned) {
            questionSender_.forgetThread(thread);
            resync(thread, false, true);
        }
        return;
    }
    if (intValue(message.member("version")) != std::optional<int64_t>(0) || !isObject) return;
    if (status != std::optional<std::string>("connected") || !clientID || !isValidID(*clientID) || sender != clientID) return;
    for (const auto& [thread, until] : expired_) requestedRetry_.insert(thread);
    retryExpired();
}

void CodexDesktopBusSource::handleFollowingRequested(const JSONValue& message) {
    if (intValue(message.member("version")) != std::optional<int64_t>(1)) return;
    const JSONValue* params = message.member("params");
    if (!params || !params->objectValue()) return;
    auto thread = stringMember(*params, "conversationId");
    auto host = stringMember(*params, "hostId");
    if (!thread || !host) return;
    auto target = targets_.find(*thread);
    if (target == targets_.end() || target->second.hostID != *host) return;
    if (expired_.contains(*thread)) {
        requestedRetry_.insert(*thread);
        return retryExpired();
    }
    setFollowing(target->second, true);
}

void CodexDesktopBusSource::handleStateChange(const JSONValue& message) {
    if (!clientID_) return;
    const JSONValue* params = message.member("params");
    if (!params || !params->objectValue()) return;
    auto thread = stringMember(*params, "conversationId");
    if (!thread) return;
    auto found = targets_.find(*thread);
    if (found == targets_.end()) return;
    const ThreadTarget target = found->second;
    if (intValue(message.member("version")) != std::optional<int64_t>(11)) return disableIncompatible();
    auto sender = stringMember(message, "sourceClientId");
    const JSONValue* change = params->member("change");
    auto revisionValue = change && change->objectValue() ? intValue(change->member("revision")) : std::nullopt;
    if (!sender || !isValidID(*sender) || !change || !change->objectValue() || !revisionValue) return expire(*thread);
    const int64_t revision = revisionValue.value_or(0);
    auto host = stringMember(*params, "hostId");
    if (target.hostID != "local" && host != target.hostID) return resync(*thread, false, true);
    if (host && *host != target.hostID) return;
    if (*sender == *clientID_) return resync(*thread, false, true);
    if (departedOwners_.contains(*sender)) return resync(*thread, false, true);
    if (const JSONValue* addressed = message.member("targetClientIds"); addressed && addressed->arrayValue()) {
        bool allStrings = true;
        bool includesUs = false;
        for (const auto& id : *addressed->arrayValue()) {
            auto text = id.stringValue();
            if (!text) allStrings = false;
            else if (*text == *clientID_) includesUs = true;
        }
        if (allStrings && !includesUs) return;
    }
    if (auto owner = owners_.find(*thread); owner != owners_.end() && owner->second != *sender && !awaiting_.contains(*thread))
        return resync(*thread, false, true);
    if (expired_.contains(*thread)) {
        requestedRetry_.insert(*thread);
        return retryExpired();
    }
    auto kind = stringMember(*change, "type");
    if (kind == std::optional<std::string>("snapshot")) return applySnapshot(*thread, target, *sender, revision, *change);
    if (kind == std::optional<std::string>("patches")) return applyPatches(*thread, *sender, revision, *change);
    expire(*thread);
}

void CodexDesktopBusSource::applySnapshot(const std::string& thread, const ThreadTarget& target, const std::string& sender,
                                          int64_t revision, const JSONValue& change) {
    const JSONValue* state = change.member("conversationState");
    if (!state || !state->objectValue()) return expire(thread);
    const JSONValue* requests = state->member("requests");
    const auto* list = requests ? requests->arrayValue() : nullptr;
    if (!list) return expire(thread);
    for (const auto& entry : *list)
        if (!entry.objectValue()) return expire(thread);
    if (list->size() > maxSnapshotRequests) return expire(thread);
    if (!state->member("threadRuntimeStatus")) return expire(thread);
    auto stored = revisions_.find(thread);
    auto owner = owners_.find(thread);
    if (stored != revisions_.end() && owner != owners_.end() && owner->second == sender && revision < stored->second) return;
    if (auto host = stringMember(*state, "hostId"); host && *host != target.hostID) return resync(thread, false, true);
    auto decoded = decodeRequests(*list, target, sender);
    if (!decoded) return expire(thread);
    if (target.hostID == "local") noteAnsweredQuestions(thread, sender, revision, *decoded, *state);
    authoritative_[thread] = AuthoritativeRequests{sender, revision, *decoded};
    invalidIdentities_.erase(thread);
    for (auto& [id, answer] : answers_) {
        if (answer.threadID != thread || answer.owner != sender || answer.revision >= revision) continue;
        bool present = std::any_of(decoded->begin(), decoded->end(),
                                   [&](const Request& r) { return r.fingerprint == answer.fingerprint; });
        if (!present) answer.removed = true;
    }
    settleAnswers();
    std::vector<CodexDesktopQuestionAnswerSender::Pending> pendings;
    std::vector<JSONValue> nativeIDs;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& raw = (*list)[i];
        if (auto pending = CodexDesktopQuestionAnswerSender::Pending::make(raw, (*decoded)[i].identity,
                                                                          (*decoded)[i].questionAnswer))
            pendings.push_back(std::move(*pending));
        if (const JSONValue* id = raw.member("id")) nativeIDs.push_back(*id);
    }
    questionSender_.updateAuthority(thread, sender, target.hostID, revision, std::move(pendings), uptime(), nativeIDs);
    states_[thread] = ThreadState{target.hostID, *decoded, runtimeStatus(state->member("threadRuntimeStatus"))};
    owners_[thread] = sender;
    revisions_[thread] = revision;
    awaiting_.erase(thread);
    covered_.insert(thread);
    publish();
}

void CodexDesktopBusSource::applyPatches(const std::string& thread, const std::string& sender, int64_t revision,
                                         const JSONValue& change) {
    auto stored = revisions_.find(thread);
    if (stored == revisions_.end()) return resync(thread, false, true);
    int64_t known = stored->second;
    auto owner = owners_.find(thread);
    if (owner == owners_.end() || owner->second != sender) return resync(thread, false, true);
    const JSONValue* patches = change.member("patches");
    const auto* list = patches ? patches->arrayValue() : nullptr;
    if (!list) return resync(thread, false, true);
    for (const auto& patch : *list)
        if (!patch.objectValue()) return resync(thread, false, true);
    if (list->size() > maxPatches) return resync(thread, false, true);
    if (revision <= known) return;
    if (revision != known + 1) return resync(thread, false, true);
    if (auto base = intValue(change.member("baseRevision")); base && *base != known) return resync(thread, false, true);
    for (const auto& patch : *list) {
        const JSONValue* path = patch.member("path");
        const auto* steps = path ? path->arrayValue() : nullptr;
        auto first = steps && !steps->empty() ? (*steps)[0].stringValue() : std::nullopt;
        if (!first) return resync(thread, false, true);
        if (*first == "requests") return resync(thread, false, false);
        if (*first == "threadRuntimeStatus" && steps->size() == 1) {
            if (auto state = states_.find(thread); state != states_.end())
                state->second.runtimeStatus = runtimeStatus(patch.member("value"));
        }
    }
    revisions_[thread] = revision;
    publish();
}

void CodexDesktopBusSource::noteAnsweredQuestions(const std::string& thread, const std::string& owner, int64_t revision,
                                                  const std::vector<Request>& decoded, const JSONValue& conversationState) {
    auto previous = authoritative_.find(thread);
    if (previous == authoritative_.end() || previous->second.owner != owner || previous->second.revision >= revision) return;
    for (const auto& old : previous->second.requests) {
        if (!old.questionAnswer) continue;
        bool stillThere =
            std::any_of(decoded.begin(), decoded.end(), [&](const Request& r) { return r.nativeID == old.nativeID; });
        if (stillThere || !answerRecorded(old, conversationState)) continue;
        if (std::find(answeredQuestionIDs_.begin(), answeredQuestionIDs_.end(), old.identity) != answeredQuestionIDs_.end())
            continue;
        answeredQuestionIDs_.push_back(old.identity);
    }
    if (answeredQuestionIDs_.size() > maxAnsweredQuestions)
        answeredQuestionIDs_.erase(answeredQuestionIDs_.begin(),
                                   answeredQuestionIDs_.end() - static_cast<std::ptrdiff_t>(maxAnsweredQuestions));
}

void CodexDesktopBusSource::handleUnreadableFrame(const FrameRouteScanner& route) {
    VAZADAR_DCHECK_ON(queue_);
    if (route.type() && route.method() &&
        !(*route.type() == "broadcast" && *route.method() == "thread-stream-state-changed"))
        return;
    if (route.version() && *route.version() != 11) return disableIncompatible();
    if (route.type() && route.valid() && *route.type() == "broadcast" &&
        route.method() == std::optional<std::string>("thread-stream-state-changed") && route.conversationID()) {
        auto target = targets_.find(*route.conversationID());
        if (target != targets_.end() && target->second.hostID == route.hostID().value_or("local"))
            return expire(*route.conversationID());
    }
    std::vector<std::string> all;
    for (const auto& [id, target] : targets_) all.push_back(id);
    for (const auto& id : all) expire(id);
}

}  // namespace vazadar
