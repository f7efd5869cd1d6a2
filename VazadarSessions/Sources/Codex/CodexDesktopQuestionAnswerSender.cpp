#include "VazadarSessions/Sources/Codex/CodexDesktopQuestionAnswerSender.hpp"

#include <cmath>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"

namespace vazadar {

namespace {

std::optional<std::string> boundedString(const JSONValue* value, size_t maxBytes) {
    auto text = value ? value->stringValue() : std::nullopt;
    if (!text || text->empty() || text->size() > maxBytes) return std::nullopt;
    return std::string(*text);
}

std::vector<std::string> idsWhere(const std::map<std::string, CodexDesktopQuestionAnswerSender::Attempt>& attempts,
                                  const std::function<bool(const CodexDesktopQuestionAnswerSender::Attempt&)>& test) {
    std::vector<std::string> ids;
    for (const auto& [id, attempt] : attempts)
        if (test(attempt)) ids.push_back(id);
    return ids;
}

}  // namespace

std::string_view toString(CodexDesktopAnswerOutcome outcome) {
    switch (outcome) {
    case CodexDesktopAnswerOutcome::delivered: return "delivered";
    case CodexDesktopAnswerOutcome::sent: return "sent";
    case CodexDesktopAnswerOutcome::refused: return "refused";
    case CodexDesktopAnswerOutcome::failed: return "failed";
    }
    return "failed";
}

std::optional<std::string> CodexDesktopQuestionAnswerSender::nativeKey(const JSONValue* id) {
    if (!id) return std::nullopt;
    if (auto text = boundedString(id, 256)) return "s:" + *text;
    auto number = id->numberValue();
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 9007199254740991.0 || std::trunc(*number) != *number)
        return std::nullopt;
    return "n:" + std::to_string(static_cast<int64_t>(*number));
}

std::optional<CodexDesktopQuestionAnswerSender::Pending> CodexDesktopQuestionAnswerSender::Pending::make(
    const JSONValue& record, const std::string& identity, const std::optional<CodexDesktopQuestionAnswer>& answer) {
    if (identity.empty() || identity.size() > 512) return std::nullopt;
    auto method = record.member("method") ? record.member("method")->stringValue() : std::nullopt;
    if (method != std::optional<std::string_view>("item/tool/requestUserInput")) return std::nullopt;
    if (const JSONValue* completed = record.member("completed")) {
        auto flag = completed->boolValue();
        if (!flag || *flag) return std::nullopt;
    }
    const JSONValue* params = record.member("params");
    if (!params || !params->objectValue()) return std::nullopt;
    auto thread = boundedString(params->member("threadId"), 256);
    auto turn = boundedString(params->member("turnId"), 256);
    auto item = boundedString(params->member("itemId"), 256);
    if (!thread || !turn || !item) return std::nullopt;
    const JSONValue* blocking = params->member("isBlocking");
    if (!blocking || !blocking->boolValue()) return std::nullopt;
    if (!answer) return std::nullopt;
    auto key = CodexDesktopQuestionAnswerSender::nativeKey(record.member("id"));
    if (!key) return std::nullopt;
    auto text = JSONValue(JSONValue::Array{JSONValue(*thread), JSONValue(*turn), JSONValue(*item), JSONValue(*key)}).sortedJSONData();
    if (!text) return std::nullopt;
    return Pending{identity, *thread, *answer, *record.member("id"), sha256Hex(*text), *key};
}

std::optional<JSONValue> CodexDesktopQuestionAnswerSender::answersPayload(
    const std::vector<std::vector<int>>& selections, const std::vector<CodexDesktopQuestionAnswer::Question>& questions) {
    if (selections.size() != questions.size()) return std::nullopt;
    JSONValue::Object answers;
    for (size_t i = 0; i < questions.size(); ++i) {
        if (selections[i].size() != 1) return std::nullopt;
        int k = selections[i][0];
        if (k < 0 || static_cast<size_t>(k) >= questions[i].labels.size()) return std::nullopt;
        answers[questions[i].id] = JSONValue(JSONValue::Object{{"answers", JSONValue::Array{JSONValue(questions[i].labels[k])}}});
    }
    return JSONValue(JSONValue::Object{{"answers", JSONValue(std::move(answers))}});
}

void CodexDesktopQuestionAnswerSender::connected(const std::string& clientID) {
    reset();
    if (!clientID.empty() && clientID.size() <= 256) clientID_ = clientID;
}

void CodexDesktopQuestionAnswerSender::reset() {
    clientID_.reset();
    authorities_.clear();
    auto ended = std::move(attempts_);
    attempts_.clear();
    for (auto& [id, attempt] : ended)
        if (attempt.completion) attempt.completion(CodexDesktopAnswerOutcome::failed);
}

void CodexDesktopQuestionAnswerSender::updateAuthority(const std::string& threadID, const std::string& owner,
                                                       const std::string& hostID, int64_t revision,
                                                       std::vector<Pending> requests, double now,
                                                       const std::optional<std::vector<JSONValue>>& nativeIDs) {
    if (!clientID_ || owner == *clientID_) return forgetThread(threadID);
    if (owner.empty() || owner.size() > 256 || revision < 0 || requests.size() > maxRequests) return forgetThread(threadID);
    std::set<std::string> fingerprints;
    for (const auto& request : requests)
        if (request.threadID != threadID || !fingerprints.insert(request.fingerprint).second) return forgetThread(threadID);
    if (auto known = authorities_.find(threadID); known != authorities_.end()) {
        if (known->second.owner != owner || known->second.hostID != hostID) return forgetThread(threadID);
        if (revision <= known->second.revision) return;
    }
    std::set<std::string> keys;
    if (nativeIDs) {
        if (nativeIDs->size() > maxRequests) return forgetThread(threadID);
        for (const auto& id : *nativeIDs) {
            auto key = nativeKey(&id);
            if (!key || !keys.insert(*key).second) return forgetThread(threadID);
        }
    } else {
        for (const auto& request : requests) keys.insert(request.nativeKey);
    }
    for (const auto& request : requests)
        if (!keys.contains(request.nativeKey)) return forgetThread(threadID);
    authorities_[threadID] = Authority{owner, hostID, revision, requests};

    for (const auto& id : idsWhere(attempts_, [&](const Attempt& a) { return a.threadID == threadID; })) {
        auto found = attempts_.find(id);
        if (found == attempts_.end()) continue;
        Attempt& attempt = found->second;
        if (attempt.owner != owner) {
            end(id, CodexDesktopAnswerOutcome::failed);
            continue;
        }
        if (attempt.revision >= revision) continue;
        const Pending* same = nullptr;
        for (const auto& request : requests)
            if (request.fingerprint == attempt.fingerprint) {
                same = &request;
                break;
            }
        if (same) {
            if (same->question.digest != attempt.digest) end(id, CodexDesktopAnswerOutcome::failed);
        } else if (keys.contains(attempt.nativeKey)) {
            end(id, CodexDesktopAnswerOutcome::failed);
        } else {
            attempt.removed = true;
        }
    }
    settle(now);
}

void CodexDesktopQuestionAnswerSender::forgetThread(const std::string& threadID) {
    authorities_.erase(threadID);
    for (const auto& id : idsWhere(attempts_, [&](const Attempt& a) { return a.threadID == threadID; }))
        if (attempts_.contains(id)) end(id, CodexDesktopAnswerOutcome::failed);
}

bool CodexDesktopQuestionAnswerSender::canSubmit(const std::string& threadID, const std::string& identity,
                                                 const std::string& digest) const {
    if (!clientID_) return false;
    auto found = authorities_.find(threadID);
    if (found == authorities_.end() || found->second.hostID != "local") return false;
    for (const auto& pending : found->second.requests) {
        if (pending.identity != identity || pending.question.digest != digest) continue;
        if (attempted_.size() >= maxAttempted) return false;
        return !attempted_.contains(pending.fingerprint);
    }
    return false;
}

bool CodexDesktopQuestionAnswerSender::handleResponse(const std::string& requestID, bool success, double now) {
    auto found = attempts_.find(requestID);
    if (found == attempts_.end()) return false;
    if (success) {
        found->second.acknowledged = true;
        settle(now);
    } else {
        authorities_.erase(found->second.threadID);
        end(requestID, CodexDesktopAnswerOutcome::failed);
    }
    return true;
}

void CodexDesktopQuestionAnswerSender::settle(double now) {
    for (const auto& id : idsWhere(attempts_, [](const Attempt& a) { return a.acknowledged && a.removed; })) {
        auto found = attempts_.find(id);
        if (found == attempts_.end()) continue;
        end(id, found->second.deadline < now ? CodexDesktopAnswerOutcome::sent : CodexDesktopAnswerOutcome::delivered);
    }
}

void CodexDesktopQuestionAnswerSender::expire(double now) {
    for (const auto& id : idsWhere(attempts_, [&](const Attempt& a) { return a.deadline < now; })) {
        auto found = attempts_.find(id);
        if (found == attempts_.end()) continue;
        if (found->second.acknowledged) {
            end(id, CodexDesktopAnswerOutcome::sent);
        } else {
            authorities_.erase(found->second.threadID);
            end(id, CodexDesktopAnswerOutcome::failed);
        }
    }
}

void CodexDesktopQuestionAnswerSender::record(const std::string& requestID, Attempt attempt) {
    attempts_[requestID] = std::move(attempt);
}

const CodexDesktopQuestionAnswerSender::Authority* CodexDesktopQuestionAnswerSender::authority(
    const std::string& threadID) const {
    auto found = authorities_.find(threadID);
    return found == authorities_.end() ? nullptr : &found->second;
}

void CodexDesktopQuestionAnswerSender::end(const std::string& requestID, CodexDesktopAnswerOutcome outcome) {
    auto found = attempts_.find(requestID);
    if (found == attempts_.end()) return;
    Completion completion = std::move(found->second.completion);
    attempts_.erase(found);
    if (completion) completion(outcome);
}

}  // namespace vazadar
