#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"

#include <cmath>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalJSON.hpp"

namespace vazadar {

namespace {

using CodexApprovalJSON::objectMember;
using CodexApprovalJSON::textMember;

constexpr std::string_view uidPrefix = "codex-app-server:";

bool validID(const std::string& id) {
    return !id.empty() && id.size() <= CodexAppServerApprovalRegistry::maxIDBytes;
}

std::vector<std::string> textElements(const JSONValue::Object& object, std::string_view key) {
    std::vector<std::string> out;
    auto it = object.find(key);
    if (it == object.end()) return out;
    if (const auto* list = it->second.arrayValue())
        for (const auto& element : *list)
            if (auto text = element.stringValue()) out.emplace_back(*text);
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    for (const auto& item : list)
        if (item == value) return true;
    return false;
}

}  // namespace

CodexAppServerApprovalRegistry::CodexAppServerApprovalRegistry(std::function<Date()> wallClock)
    : incarnation_(randomUUIDText()), wallClock_(std::move(wallClock)) {
    if (!wallClock_) wallClock_ = [] { return Date::now(); };
}

std::optional<std::string> CodexAppServerApprovalRegistry::requestKey(const JSONValue* id) {
    if (!id) return std::nullopt;
    if (auto text = id->stringValue()) {
        if (text->empty() || text->size() > maxIDBytes) return std::nullopt;
        return "s:" + std::string(*text);
    }
    if (id->kind() != JSONValue::Kind::number) return std::nullopt;
    const double value = *id->numberValue();
    // Integral and within [-2^63, 2^63).
    if (!std::isfinite(value) || value != std::trunc(value) || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
        return std::nullopt;
    return "n:" + std::to_string(static_cast<int64_t>(value));
}

CodexApprovalFingerprint CodexAppServerApprovalRegistry::fingerprintOf(const std::string& method,
                                                                       const std::string& sortedParams) {
    std::string bytes = method;
    bytes.push_back('\0');
    bytes += sortedParams;
    auto digest = sha256(bytes);
    return digest ? *digest : CodexApprovalFingerprint{};
}

bool CodexAppServerApprovalRegistry::handle(const JSONValue& message, const std::string& host,
                                            const std::set<std::string>& subscribedThreads,
                                            const CodexApprovalFingerprints& attemptedFingerprints, double now) {
    lastDiagnostic_.reset();
    const auto* object = message.objectValue();
    if (!object) return true;
    const bool hasMethod = object->contains("method");
    auto method = textMember(*object, "method");
    const auto* params = objectMember(*object, "params");
    auto threadID = params ? textMember(*params, "threadId") : std::nullopt;
    if (!method || !params || !threadID || !subscribedThreads.contains(*threadID)) {
        if (hasMethod) lastDiagnostic_ = "missing-metadata-or-unsubscribed";
        return true;
    }

    if (*method == "serverRequest/resolved") {
        auto it = params->find("requestId");
        if (requestKey(it == params->end() ? nullptr : &it->second)) return handleResolved(*params, *threadID);
    } else if (*method == "thread/status/changed") {
        if (const auto* status = objectMember(*params, "status")) {
            auto type = textMember(*status, "type");
            if (type == std::optional<std::string>("active") && contains(textElements(*status, "activeFlags"), "waitingOnApproval"))
                return fenceCheck();
            lastDiagnostic_ = "status-revoked";
            removeThreadEntries(*threadID, [](const Entry&) { return true; });
            return fenceCheck();
        }
    } else if (*method == "turn/started" || *method == "turn/completed") {
        const auto* turn = objectMember(*params, "turn");
        auto turnID = turn ? textMember(*turn, "id") : std::nullopt;
        if (!turnID) return true;
        lastDiagnostic_ = "turn-lifecycle-revoked";
        if (*method == "turn/completed") {
            ended_.insert({*threadID, *turnID});
            removeThreadEntries(*threadID, [&](const Entry& e) { return e.info.appServerTarget->turnID == *turnID; });
        } else {
            removeThreadEntries(*threadID, [&](const Entry& e) { return e.info.appServerTarget->turnID != *turnID; });
        }
        return fenceCheck();
    } else if (*method == "item/commandExecution/requestApproval" || *method == "item/fileChange/requestApproval") {
        return handleRequest(*method, message, *params, *threadID, host, attemptedFingerprints, now);
    }
    lastDiagnostic_ = "unsupported-method-or-invalid-lifecycle";
    return fenceCheck();
}

bool CodexAppServerApprovalRegistry::handleResolved(const JSONValue::Object& params, const std::string& threadID) {
    auto key = *requestKey(&params.find("requestId")->second);
    if (auto it = entries_.find(key); it != entries_.end()) {
        const auto& target = it->second.info.appServerTarget;
        if (!target || target->threadID != threadID) {
            lastDiagnostic_ = "resolution-thread-conflict";
            return false;
        }
        entries_.erase(it);
    }
    seen_.insert(key);
    resolved_.insert(key);
    lastDiagnostic_ = "resolved";
    return fenceCheck();
}

bool CodexAppServerApprovalRegistry::handleRequest(const std::string& method, const JSONValue& message,
                                                   const JSONValue::Object& params, const std::string& threadID,
                                                   const std::string& host,
                                                   const CodexApprovalFingerprints& attemptedFingerprints, double now) {
    const JSONValue* wireID = message.member("id");
    auto key = requestKey(wireID);
    auto turnID = textMember(params, "turnId");
    auto itemID = textMember(params, "itemId");
    std::optional<std::string> sorted;
    if (key && turnID && itemID && validID(threadID) && validID(*turnID) && validID(*itemID) &&
        !ended_.contains({threadID, *turnID})) {
        if (auto encoded = message.member("params")->sortedJSONData(); encoded && encoded->size() <= maxParamsBytes)
            sorted = std::move(*encoded);
    }
    if (!sorted) {
        lastDiagnostic_ = "invalid-identity-ended-turn-or-oversized";
        return true;
    }
    const auto print = fingerprintOf(method, *sorted);
    if (auto it = entries_.find(*key); it != entries_.end()) {
        const bool identical = it->second.fingerprint == print;
        lastDiagnostic_ = identical ? "identical-replay" : "conflicting-replay";
        return identical;
    }
    if (seen_.contains(*key)) {
        lastDiagnostic_ = "retired-id";
        return true;
    }
    seen_.insert(*key);
    if (attemptedFingerprints.contains(print)) {
        lastDiagnostic_ = "previously-attempted-fingerprint";
        return seenWithinLimit();
    }
    auto decisions = textElements(params, "availableDecisions");
    const bool full = entries_.size() >= maxEntries;
    if (full || (!contains(decisions, "accept") && !contains(decisions, "decline"))) {
        lastDiagnostic_ = full ? "entry-capacity" : "no-offered-ordinary-decision";
        return seenWithinLimit();
    }
    entries_[*key] = Entry{*wireID, buildInfo(method, params, host, threadID, *turnID, *itemID), print, now, false};
    lastDiagnostic_ = "accepted";
    return fenceCheck();
}

PendingApprovalInfo CodexAppServerApprovalRegistry::buildInfo(const std::string& method, const JSONValue::Object& params,
                                                              const std::string& host, const std::string& threadID,
                                                              const std::string& turnID, const std::string& itemID) const {
    PendingApprovalInfo info;
    info.requestID = std::string(uidPrefix) + incarnation_ + ":" + randomUUIDText();
    info.toolName = method.find("commandExecution") != std::string::npos ? "Bash" : "Edit";
    info.command = textMember(params, "command");
    info.reason = textMember(params, "reason");
    info.cwd = textMember(params, "cwd");
    if (info.command) info.commandSummary = std::string(unicode::prefixGraphemes(*info.command, summaryLength));
    else if (info.reason) info.commandSummary = std::string(unicode::prefixGraphemes(*info.reason, summaryLength));
    else info.commandSummary = "File changes in Codex";

    std::vector<std::string> blocks;
    if (info.command) blocks.push_back(*info.command);
    static constexpr std::pair<std::string_view, std::string_view> labelled[] = {
        {"grantRoot", "File access"},
        {"networkApprovalContext", "Network access"},
        {"additionalPermissions", "Additional permissions"},
        {"requestedPermissions", "Requested permissions"},
    };
    for (const auto& [member, label] : labelled) {
        auto it = params.find(member);
        if (it == params.end() || it->second.isNull()) continue;
        if (auto pretty = encodeJSONPretty(toJSON(it->second))) blocks.push_back(std::string(label) + ": " + *pretty);
    }
    std::string text;
    for (size_t i = 0; i < blocks.size(); ++i) text += (i ? "\n\n" : "") + blocks[i];
    info.requestText = std::move(text);
    info.shortenedBySource = false;
    info.requestedAt = wallClock_();
    info.maxAgeSeconds = maxAgeSeconds;
    info.appServerTarget = CodexAppServerApprovalTarget{host, threadID, turnID, itemID, info.requestID};
    info.availableDecisions = textElements(params, "availableDecisions");
    return info;
}

void CodexAppServerApprovalRegistry::removeThreadEntries(const std::string& threadID,
                                                         const std::function<bool(const Entry&)>& when) {
    std::erase_if(entries_, [&](const auto& item) {
        const auto& target = item.second.info.appServerTarget;
        return target && target->threadID == threadID && when(item.second);
    });
}

bool CodexAppServerApprovalRegistry::fenceCheck() {
    if (seen_.size() <= fenceLimit && ended_.size() <= fenceLimit) return true;
    lastDiagnostic_ = "fence-exhausted";
    return false;
}

std::map<std::string, PendingApprovalInfo> CodexAppServerApprovalRegistry::pendingApprovals() const {
    std::map<std::string, PendingApprovalInfo> out;
    for (const auto& [key, entry] : entries_)
        if (!entry.attempted) out.emplace(entry.info.requestID, entry.info);
    return out;
}

void CodexAppServerApprovalRegistry::retainEntries(const std::set<std::string>& threads) {
    std::erase_if(entries_, [&](const auto& item) {
        const auto& target = item.second.info.appServerTarget;
        return !target || !threads.contains(target->threadID);
    });
}

const CodexAppServerApprovalRegistry::Entry* CodexAppServerApprovalRegistry::findUID(const std::string& uid) const {
    for (const auto& [key, entry] : entries_)
        if (entry.info.requestID == uid) return &entry;
    return nullptr;
}

bool CodexAppServerApprovalRegistry::containsUID(const std::string& uid) const { return findUID(uid) != nullptr; }

std::optional<CodexApprovalFingerprint> CodexAppServerApprovalRegistry::fingerprint(const std::string& uid) const {
    const auto* entry = findUID(uid);
    return entry ? std::optional(entry->fingerprint) : std::nullopt;
}

bool CodexAppServerApprovalRegistry::answerable(const Entry& entry, const PendingApprovalInfo& info, double now) const {
    if (entry.info != info || entry.attempted) return false;
    if (wallClock_().timeIntervalSince(info.requestedAt) > info.maxAgeSeconds) return false;
    return now >= entry.receivedUptime && now - entry.receivedUptime <= info.maxAgeSeconds;
}

bool CodexAppServerApprovalRegistry::isAnswerable(const PendingApprovalInfo& info, double now) const {
    const auto* entry = findUID(info.requestID);
    return entry && answerable(*entry, info, now);
}

std::optional<JSONValue> CodexAppServerApprovalRegistry::decisionResponse(const PendingApprovalInfo& info, bool allow,
                                                                          double now) {
    for (auto& [key, entry] : entries_) {
        if (entry.info.requestID != info.requestID) continue;
        if (!answerable(entry, info, now)) return std::nullopt;
        auto decision = info.decisionValue(allow);
        if (!decision) return std::nullopt;
        entry.attempted = true;
        return JSONValue(JSONValue::Object{{"id", entry.wireID},
                                           {"result", JSONValue(JSONValue::Object{{"decision", JSONValue(*decision)}})}});
    }
    return std::nullopt;
}

}  // namespace vazadar
