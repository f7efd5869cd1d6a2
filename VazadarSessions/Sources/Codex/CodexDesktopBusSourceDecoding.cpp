// The requests inside a desktop thread snapshot: records with stable identities, the two
// fingerprints, decidability, questions answered in the desktop app, and the value readers
// every message handler uses.
#include <algorithm>
#include <cmath>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"

namespace vazadar {

namespace {

constexpr std::string_view commandApproval = "item/commandExecution/requestApproval";
constexpr std::string_view fileApproval = "item/fileChange/requestApproval";
constexpr std::string_view permissionsApproval = "item/permissions/requestApproval";
constexpr std::string_view userInput = "item/tool/requestUserInput";
constexpr std::string_view optionPicker = "item/tool/requestOptionPicker";

bool isDecidable(std::string_view m) { return m == commandApproval || m == fileApproval; }
bool isQuestion(std::string_view m) { return m == userInput || m == optionPicker; }
bool isKnown(std::string_view m) { return isDecidable(m) || isQuestion(m) || m == permissionsApproval; }
bool isApproval(std::string_view m) { return isDecidable(m) || m == permissionsApproval; }

std::optional<std::string> stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.member(key);
    auto text = value ? value->stringValue() : std::nullopt;
    if (!text) return std::nullopt;
    return std::string(*text);
}

std::string cut(std::string_view text, size_t characters) { return std::string(unicode::prefixGraphemes(text, characters)); }

}  // namespace

std::optional<CodexDesktopBusSource::NativeID> CodexDesktopBusSource::NativeID::make(const JSONValue* json) {
    if (!json) return std::nullopt;
    if (auto text = json->stringValue()) {
        if (!isValidID(*text)) return std::nullopt;
        return NativeID{std::string(*text)};
    }
    auto number = json->numberValue();
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 9007199254740991.0 || std::trunc(*number) != *number)
        return std::nullopt;
    return NativeID{static_cast<int64_t>(*number)};
}

std::string CodexDesktopBusSource::NativeID::key() const {
    if (const auto* text = std::get_if<std::string>(&value)) return "s:" + *text;
    return "n:" + std::to_string(std::get<int64_t>(value));
}

JSONValue CodexDesktopBusSource::NativeID::json() const {
    if (const auto* text = std::get_if<std::string>(&value)) return JSONValue(*text);
    return JSONValue(std::get<int64_t>(value));
}

bool CodexDesktopBusSource::isValidID(std::string_view text) { return !text.empty() && text.size() <= 256; }

std::optional<int64_t> CodexDesktopBusSource::intValue(const JSONValue* value) {
    auto number = value ? value->numberValue() : std::nullopt;
    if (!number || !std::isfinite(*number) || *number < 0 || *number > 2147483647.0 || std::round(*number) != *number)
        return std::nullopt;
    return static_cast<int64_t>(*number);
}

std::optional<bool> CodexDesktopBusSource::boolValue(const JSONValue* value) {
    return value ? value->boolValue() : std::nullopt;
}

std::optional<std::string> CodexDesktopBusSource::runtimeStatus(const JSONValue* value) {
    if (!value) return std::nullopt;
    if (auto text = value->stringValue()) return cut(*text, 128);
    if (value->objectValue())
        if (auto type = stringMember(*value, "type")) return cut(*type, 128);
    return std::nullopt;
}

std::optional<bool> CodexDesktopBusSource::pendingIsQuestion(const std::vector<Request>& requests) {
    if (requests.empty()) return std::nullopt;
    if (std::any_of(requests.begin(), requests.end(), [](const Request& r) { return isQuestion(r.method); })) return true;
    if (std::any_of(requests.begin(), requests.end(), [](const Request& r) { return isApproval(r.method); })) return false;
    return std::nullopt;
}

std::optional<std::vector<CodexDesktopBusSource::Request>> CodexDesktopBusSource::decodeRequests(
    const JSONValue::Array& entries, const ThreadTarget& target, const std::string& owner) const {
    std::vector<Request> decoded;
    std::set<std::string> keys;
    const AuthoritativeRequests* previous = nullptr;
    if (auto found = authoritative_.find(target.id); found != authoritative_.end() && found->second.owner == owner)
        previous = &found->second;
    const std::string identityPrefix = "codex-desktop:" + connectionGeneration_ + ":";
    for (const auto& entry : entries) {
        auto nativeID = NativeID::make(entry.member("id"));
        if (!nativeID) return std::nullopt;
        auto method = stringMember(entry, "method");
        if (!method || !isValidID(*method)) return std::nullopt;
        const JSONValue* params = entry.member("params");
        if (!params || !params->objectValue()) return std::nullopt;
        std::string turn = stringMember(*params, "turnId").value_or("");
        std::string item = stringMember(*params, "itemId").value_or("");
        const JSONValue* startedAt = params->member("startedAtMs");
        JSONValue started = startedAt && (startedAt->numberValue() || startedAt->boolValue()) ? *startedAt : JSONValue(0);
        auto identityText = JSONValue(JSONValue::Object{{"thread", target.id},
                                                        {"host", target.hostID},
                                                        {"id", nativeID->key()},
                                                        {"method", *method},
                                                        {"turn", turn},
                                                        {"item", item},
                                                        {"startedAtMs", started}})
                                .sortedJSONData();
        if (!identityText) return std::nullopt;
        std::string fingerprint = sha256Hex(*identityText);
        if (!keys.insert(nativeID->key()).second) return std::nullopt;

        const JSONValue* offered = params->member("availableDecisions");
        const auto* offeredList = offered ? offered->arrayValue() : nullptr;
        JSONValue::Array firstDecisions;
        std::vector<std::string> allowed;
        if (offeredList) {
            for (size_t i = 0; i < std::min<size_t>(offeredList->size(), 32); ++i) {
                firstDecisions.push_back((*offeredList)[i]);
                if (auto text = (*offeredList)[i].stringValue(); text && text->size() <= 128) allowed.emplace_back(*text);
            }
        }
        auto threadID = stringMember(*params, "threadId");
        if (isKnown(*method) && threadID != target.id) return std::nullopt;
        auto command = stringMember(*params, "command");
        auto reason = stringMember(*params, "reason");
        auto cwd = stringMember(*params, "cwd");
        std::vector<QuestionSpec> questions;
        std::optional<CodexDesktopQuestionAnswer> questionAnswer;
        if (isQuestion(*method)) {
            if (auto result = CodexDesktopQuestionAnswer::decodeQuestions(params->member("questions"))) {
                questions = std::move(result->specs);
                questionAnswer = std::move(result->answer);
            }
        }
        JSONValue::Object content{{"command", command.value_or("")},
                                  {"reason", reason.value_or("")},
                                  {"cwd", cwd.value_or("")},
                                  {"decisions", JSONValue(std::move(firstDecisions))}};
        if (isQuestion(*method)) {
            const JSONValue* raw = params->member("questions");
            content["questions"] = raw ? *raw : JSONValue();
        }
        auto contentText = JSONValue(std::move(content)).sortedJSONData();
        if (!contentText) return std::nullopt;
        std::string contentFingerprint = sha256Hex(*contentText);

        const Request* before = nullptr;
        if (previous)
            for (const auto& r : previous->requests)
                if (r.fingerprint == fingerprint) {
                    before = &r;
                    break;
                }
        bool reuse = !invalidIdentities_.contains(target.id) && before && before->contentFingerprint == contentFingerprint &&
                     before->identity.starts_with(identityPrefix);

        Request request;
        request.identity = reuse ? before->identity : identityPrefix + newRequestID();
        request.threadID = target.id;
        request.hostID = target.hostID;
        request.requestedAt = before ? before->requestedAt : options_.now();
        if (method->find("commandExecution") != std::string::npos) request.toolName = "Bash";
        else if (method->find("fileChange") != std::string::npos) request.toolName = "Edit";
        else if (isQuestion(*method)) request.toolName = "Question";
        else request.toolName = "Permissions";
        if (command) request.command = cut(*command, 8192);
        if (reason) request.reason = cut(*reason, 2048);
        if (cwd) request.cwd = cut(*cwd, 2048);
        if (reason) request.summary = cut(*request.reason, 240);
        else if (command) request.summary = cut(*request.command, 240);
        else request.summary = "Answer in Codex";
        request.questions = std::move(questions);
        request.allowedDecisions = allowed;
        bool offersKnown = std::any_of(allowed.begin(), allowed.end(), [](const std::string& d) {
            return d == "accept" || d == "decline" || d == "cancel";
        });
        request.canDecide = isDecidable(*method) && (!offeredList || offeredList->size() <= 32) &&
                            (!command || unicode::graphemeCount(*command) <= 8192) && target.hostID == "local" &&
                            threadID == target.id && isValidID(turn) && isValidID(item) && offersKnown &&
                            !attempted_.contains(fingerprint);
        request.method = *method;
        request.nativeID = *nativeID;
        request.fingerprint = fingerprint;
        request.contentFingerprint = contentFingerprint;
        if (*method == userInput) {
            request.questionAnswer = std::move(questionAnswer);
            request.questionTurnID = turn;
        }
        decoded.push_back(std::move(request));
    }
    return decoded;
}

bool CodexDesktopBusSource::answerRecorded(const Request& request, const JSONValue& conversationState) {
    if (!request.questionAnswer) return false;
    const auto* state = conversationState.objectValue();
    if (!state || state->empty()) return false;
    const JSONValue* turns = conversationState.member("turns");
    const auto* list = turns ? turns->arrayValue() : nullptr;
    if (!list) return false;
    for (const auto& turn : *list)
        if (!turn.objectValue()) return false;
    std::set<std::string> ids;
    for (const auto& question : request.questionAnswer->questions) ids.insert(question.id);
    size_t first = list->size() > 32 ? list->size() - 32 : 0;
    for (size_t t = first; t < list->size(); ++t) {
        const JSONValue* items = (*list)[t].member("items");
        const auto* itemList = items ? items->arrayValue() : nullptr;
        if (!itemList || itemList->empty() || itemList->size() > 4096) continue;
        if (!std::all_of(itemList->begin(), itemList->end(), [](const JSONValue& i) { return i.objectValue() != nullptr; }))
            continue;
        for (const auto& item : *itemList) {
            if (stringMember(item, "type") != std::optional<std::string>("userInputResponse")) continue;
            if (NativeID::make(item.member("requestId")) != std::optional(request.nativeID)) continue;
            if (stringMember(item, "turnId") != std::optional(request.questionTurnID)) continue;
            if (boolValue(item.member("complete")) != std::optional(true)) continue;
            const JSONValue* answers = item.member("answers");
            const auto* answerMap = answers ? answers->objectValue() : nullptr;
            if (!answerMap || answerMap->size() != ids.size()) continue;
            bool complete = true;
            for (const auto& [key, value] : *answerMap) {
                const auto* values = value.arrayValue();
                if (!ids.contains(key) || !values || values->size() != 1) {
                    complete = false;
                    break;
                }
                auto text = (*values)[0].stringValue();
                if (!text || text->size() > 4096 || unicode::trimWhitespaceAndNewlines(*text).empty()) {
                    complete = false;
                    break;
                }
            }
            if (complete) return true;
        }
    }
    return false;
}

}  // namespace vazadar
