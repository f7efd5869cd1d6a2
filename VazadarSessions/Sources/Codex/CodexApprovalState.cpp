#include "VazadarSessions/Sources/Codex/CodexApprovalState.hpp"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalJSON.hpp"

namespace vazadar {

namespace {

using CodexApprovalJSON::objectMember;
using CodexApprovalJSON::textMember;

std::optional<std::string> validIDMember(const JSONValue::Object& object, std::string_view key) {
    auto text = textMember(object, key);
    return text && CodexApprovalState::isValidID(*text) ? text : std::nullopt;
}

// Every string element when the value is an array of strings only; else empty.
std::vector<std::string> allTexts(const JSONValue::Object& object, std::string_view key) {
    std::vector<std::string> out;
    auto it = object.find(key);
    const auto* list = it == object.end() ? nullptr : it->second.arrayValue();
    if (!list) return out;
    for (const auto& element : *list) {
        auto text = element.stringValue();
        if (!text) return {};
        out.emplace_back(*text);
    }
    return out;
}

std::vector<std::string> stringElements(const JSONValue::Object& object, std::string_view key) {
    std::vector<std::string> out;
    auto it = object.find(key);
    if (const auto* list = it == object.end() ? nullptr : it->second.arrayValue())
        for (const auto& element : *list)
            if (auto text = element.stringValue()) out.emplace_back(*text);
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    for (const auto& item : list)
        if (item == value) return true;
    return false;
}

std::string numberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return std::to_string(static_cast<int64_t>(value));
    return fmt::format("{}", value);
}

}  // namespace

std::string CodexApprovalState::turnKey(std::string_view threadID, std::string_view turnID) {
    return fmt::format("{}:{}:{}", threadID.size(), threadID, turnID);
}

std::string CodexApprovalState::requestKey(std::string_view threadID, std::string_view identity) {
    return fmt::format("{}:{}:{}", threadID.size(), threadID, identity);
}

std::optional<CodexApprovalState::RequestIdentity> CodexApprovalState::parseRequestID(const JSONValue* id) {
    if (!id) return std::nullopt;
    if (auto text = id->stringValue()) {
        if (!isValidID(*text)) return std::nullopt;
        return RequestIdentity{"s:" + std::string(*text), std::string(*text), false};
    }
    if (id->kind() != JSONValue::Kind::number) return std::nullopt;
    std::string text = numberText(*id->numberValue());
    return RequestIdentity{"n:" + text, text, true};
}

void CodexApprovalState::apply(std::string_view bytes, Date now) {
    if (bytes.size() > maxMessageBytes) return;
    auto message = JSONValue::decode(bytes);
    if (!message) return;
    apply(*message, bytes.size(), now);
}

void CodexApprovalState::apply(const JSONValue& message, size_t byteCount, Date now) {
    if (byteCount > maxMessageBytes) return;
    const auto* object = message.objectValue();
    if (!object) return;
    auto method = textMember(*object, "method");
    const auto* params = objectMember(*object, "params");
    auto threadID = params ? validIDMember(*params, "threadId") : std::nullopt;
    if (!method || !params || !threadID) return;
    if (*method == "thread/status/changed") {
        if (const auto* status = objectMember(*params, "status")) applyStatus(*threadID, *status);
    } else if (*method == "turn/started") {
        turnStarted(*threadID, *params);
    } else if (*method == "turn/completed") {
        turnCompleted(*threadID, *params);
    } else if (*method == "serverRequest/resolved") {
        resolved(*threadID, *params);
    } else if (*method == "item/commandExecution/requestApproval" || *method == "item/fileChange/requestApproval" ||
               *method == "item/permissions/requestApproval" || *method == "item/tool/requestUserInput") {
        serverRequest(*method, *threadID, message, *params, now);
    }
}

void CodexApprovalState::applyThread(const JSONValue& thread) {
    const auto* object = thread.objectValue();
    if (!object) return;
    auto id = validIDMember(*object, "id");
    const auto* status = objectMember(*object, "status");
    if (id && status) applyStatus(*id, *status);
}

bool CodexApprovalState::admitThread(const std::string& threadID) {
    if (threads.contains(threadID)) return true;
    if (threads.size() >= maxThreads) return false;
    threads.emplace(threadID, Thread{});
    return true;
}

void CodexApprovalState::applyStatus(const std::string& threadID, const JSONValue::Object& status) {
    if (!admitThread(threadID)) return;
    auto type = textMember(status, "type");
    if (!type) return;
    auto flags = allTexts(status, "activeFlags");
    std::optional<Wait> wait;
    if (*type == "active" && contains(flags, "waitingOnUserInput")) wait = Wait::userInput;
    else if (*type == "active" && contains(flags, "waitingOnApproval")) wait = Wait::approval;
    else retireRequests(threadID);
    threads[threadID].wait = wait;
}

void CodexApprovalState::turnStarted(const std::string& threadID, const JSONValue::Object& params) {
    const auto* turn = objectMember(params, "turn");
    auto turnID = turn ? validIDMember(*turn, "id") : std::nullopt;
    if (!turnID || endedTurns.contains(turnKey(threadID, *turnID))) return;
    if (!admitThread(threadID)) return;
    auto& thread = threads[threadID];
    if (thread.turnID != turnID) retireRequests(threadID);
    threads[threadID] = Thread{turnID, std::nullopt};
}

void CodexApprovalState::turnCompleted(const std::string& threadID, const JSONValue::Object& params) {
    const auto* turn = objectMember(params, "turn");
    auto turnID = turn ? validIDMember(*turn, "id") : std::nullopt;
    if (!turnID) return;
    endedTurns.insert(turnKey(threadID, *turnID));
    if (auto it = threads.find(threadID); it != threads.end() && it->second.turnID && it->second.turnID != turnID) return;
    retireRequests(threadID);
    threads[threadID] = Thread{turnID, std::nullopt};
}

void CodexApprovalState::serverRequest(const std::string& method, const std::string& threadID, const JSONValue& message,
                                       const JSONValue::Object& params, Date now) {
    auto identity = parseRequestID(message.member("id"));
    if (!identity) return;
    auto turnID = validIDMember(params, "turnId");
    auto itemID = validIDMember(params, "itemId");
    if (!turnID || !itemID) return;
    if (!admitThread(threadID)) return;
    const std::string key = requestKey(threadID, identity->identity);
    if (retired.contains(key) || endedTurns.contains(turnKey(threadID, *turnID))) return;
    const auto& thread = threads[threadID];
    if (thread.turnID && thread.turnID != turnID) return;
    auto existing = requests.find(key);
    if (existing == requests.end() && requests.size() >= maxRequests) return;

    Request request;
    request.requestID = "codex-native:" + key;
    request.wireID = identity->wireID;
    request.numericID = identity->numeric;
    request.threadID = threadID;
    request.turnID = *turnID;
    request.itemID = *itemID;
    if (method.find("commandExecution") != std::string::npos) request.kind = Kind::command;
    else if (method.find("fileChange") != std::string::npos) request.kind = Kind::file;
    else if (method.find("permissions") != std::string::npos) request.kind = Kind::permissions;
    else request.kind = Kind::question;
    static constexpr std::string_view toolNames[] = {"Bash", "Edit", "Permissions", "Question"};
    request.toolName = std::string(toolNames[static_cast<int>(request.kind)]);
    auto decisions = stringElements(params, "availableDecisions");
    if (contains(decisions, "decline")) request.denyDecision = "decline";
    else if (contains(decisions, "cancel")) request.denyDecision = "cancel";
    request.canDecide = (request.kind == Kind::command || request.kind == Kind::file) && contains(decisions, "accept") &&
                        request.denyDecision.has_value();
    auto reason = textMember(params, "reason");
    auto command = textMember(params, "command");
    std::string summary = reason ? *reason : command ? *command : std::string("Answer in Codex");
    request.summary = std::string(unicode::prefixGraphemes(summary, summaryLength));
    request.receivedAt = existing != requests.end() ? existing->second.receivedAt : now;
    requests[key] = std::move(request);
    threads[threadID] = Thread{turnID, requests[key].kind == Kind::question ? Wait::userInput : Wait::approval};
}

void CodexApprovalState::resolved(const std::string& threadID, const JSONValue::Object& params) {
    auto it = params.find("requestId");
    auto identity = parseRequestID(it == params.end() ? nullptr : &it->second);
    if (!identity) return;
    const std::string key = requestKey(threadID, identity->identity);
    retired.insert(key);
    requests.erase(key);
    for (const auto& [k, request] : requests)
        if (request.threadID == threadID) return;
    if (auto thread = threads.find(threadID); thread != threads.end()) thread->second.wait.reset();
}

void CodexApprovalState::retireRequests(const std::string& threadID) {
    std::vector<std::string> keys;
    for (const auto& [key, request] : requests)
        if (request.threadID == threadID) keys.push_back(key);
    for (const auto& key : keys) {
        retired.insert(key);
        requests.erase(key);
    }
}

std::string_view toString(CodexApprovalState::Wait wait) {
    return wait == CodexApprovalState::Wait::approval ? "approval" : "userInput";
}

std::string_view toString(CodexApprovalState::Kind kind) {
    static constexpr std::string_view names[] = {"command", "file", "permissions", "question"};
    return names[static_cast<int>(kind)];
}

std::optional<CodexApprovalState::Wait> codexApprovalWaitFromString(std::string_view text) {
    if (text == "approval") return CodexApprovalState::Wait::approval;
    if (text == "userInput") return CodexApprovalState::Wait::userInput;
    return std::nullopt;
}

std::optional<CodexApprovalState::Kind> codexApprovalKindFromString(std::string_view text) {
    for (int i = 0; i < 4; ++i)
        if (toString(static_cast<CodexApprovalState::Kind>(i)) == text) return static_cast<CodexApprovalState::Kind>(i);
    return std::nullopt;
}

}  // namespace vazadar
