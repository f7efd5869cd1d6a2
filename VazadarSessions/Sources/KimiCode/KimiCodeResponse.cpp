#include "VazadarSessions/Sources/KimiCode/KimiCodeResponse.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiSessionID.hpp"

namespace vazadar {

std::optional<Date> kimiMillisecondsDate(double milliseconds) {
    if (!std::isfinite(milliseconds) || milliseconds < 0 || milliseconds > 9e15) return std::nullopt;
    return Date::fromUnix(milliseconds / 1000.0);
}

std::optional<std::string> normalizedTurnOutcome(std::optional<std::string_view> reason) {
    if (!reason) return std::nullopt;
    std::string lower(*reason);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "done" || lower == "completed") return "completed";
    if (lower == "cancelled" || lower == "canceled" || lower == "interrupted" || lower == "aborted") return "cancelled";
    if (lower == "error" || lower == "failed" || lower == "failure") return "error";
    return std::nullopt;
}

namespace {

enum class Wait { none, permission, question };

bool isTurnType(std::string_view t) {
    return t == "agent.turn.started" || t == "turn.prompt" || t == "agent.turn.ended" || t == "turn.ended" ||
           t == "prompt.completed" || t == "error";
}

bool isStepType(std::string_view t) {
    static constexpr std::string_view steps[] = {
        "step.begin", "content.part", "tool.call", "tool.result", "step.end", "permission.request",
        "PermissionRequest", "question.request", "QuestionRequest", "permission.result", "PermissionResult",
        "question.result", "QuestionResult", "compact.begin", "PreCompact", "compact.end", "PostCompact", "tool.error"};
    return std::ranges::find(steps, t) != std::end(steps);
}

std::optional<std::string_view> nonEmpty(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    auto text = member ? member->stringValue() : std::nullopt;
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string_view> stringMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    return member ? member->stringValue() : std::nullopt;
}

std::optional<Date> lineTimestamp(const JSONValue& line) {
    const JSONValue* stamp = line.member("timestamp");
    std::optional<double> number = stamp ? stamp->numberValue() : std::nullopt;
    if (!number) {
        const JSONValue* time = line.member("time");
        number = time ? time->numberValue() : std::nullopt;
    }
    if (!number) return std::nullopt;
    return kimiMillisecondsDate(*number);
}

Date later(std::optional<Date> a, Date b) { return a && *a > b ? *a : b; }

class WireFold {
public:
    explicit WireFold(std::string_view sessionID) : sessionID_(sessionID) {}

    KimiCodeResponse offline() const {
        KimiCodeResponse r;
        r.activity = SessionActivity::offline;
        r.lastEventAt = response_.lastEventAt;
        return r;
    }

    // False when the fold must end with the offline response.
    bool apply(std::string_view text) {
        if (text.empty() || text.size() > KimiCodeResponse::lineLimit) return true;
        auto decoded = JSONValue::decode(text);
        if (!decoded) return false;
        const JSONValue& line = *decoded;
        if (!line.objectValue()) return true;
        auto type = stringMember(line, "type");
        if (!type) return true;
        std::optional<Date> stamp = lineTimestamp(line);
        const JSONValue* payload = &line;
        std::string_view eventType = *type;
        if (eventType == "context.append_loop_event") {
            const JSONValue* event = line.member("event");
            if (!event || !event->objectValue()) return true;
            auto inner = stringMember(*event, "type");
            if (!inner) return true;
            eventType = *inner;
            payload = event;
        } else if (isStepType(eventType)) {
            return false;
        } else if (!isTurnType(eventType)) {
            if (stamp) response_.bookkeepingAt = later(response_.bookkeepingAt, *stamp);
            return true;
        }
        if (stamp) response_.lastEventAt = later(response_.lastEventAt, *stamp);
        if (applyEvent(eventType, *payload)) recomputeToolLabel();
        return true;
    }

    KimiCodeResponse result() const { return response_; }

private:
    std::string sessionID_;
    KimiCodeResponse response_;
    int64_t turn_ = 0;
    std::map<std::string, std::string> openTools_;
    Wait wait_ = Wait::none;
    bool compacting_ = false;
    bool turnActive_ = false;
    bool sawActivity_ = false;

    bool quiet() const { return openTools_.empty() && wait_ == Wait::none; }

    void markWork() {
        response_.turnOpen = response_.hadActivity = true;
        turnActive_ = sawActivity_ = true;
    }

    void continueActivity() {
        if (!openTools_.empty()) response_.activity = SessionActivity::tool;
        else if (response_.messageText) response_.activity = SessionActivity::streaming;
        else response_.activity = SessionActivity::thinking;
    }

    void turnStart() {
        markWork();
        response_.activity = SessionActivity::thinking;
        response_.messageText.reset();
        response_.messageID.reset();
        response_.textChangedAt.reset();
        openTools_.clear();
        compacting_ = false;
        wait_ = Wait::none;
    }

    void recomputeToolLabel() {
        if (openTools_.empty()) {
            response_.toolLabel.reset();
            response_.toolKind.reset();
            return;
        }
        std::string greatest;
        for (const auto& [id, name] : openTools_) greatest = std::max(greatest, name);
        response_.toolKind = toolKindFor(greatest, std::nullopt);
        response_.toolLabel = std::move(greatest);
    }

    // False when the line ends without the tool label being recomputed.
    bool applyEvent(std::string_view type, const JSONValue& payload) {
        if (type == "agent.turn.started") {
            ++turn_;
            turnStart();
        } else if (type == "turn.prompt") {
            if (!turnActive_) ++turn_;
            turnStart();
        } else if (type == "step.begin") {
            markWork();
            if (quiet() && !compacting_) response_.activity = SessionActivity::thinking;
        } else if (type == "content.part") {
            return applyPart(payload);
        } else if (type == "tool.call") {
            auto id = nonEmpty(payload, "toolCallId");
            auto name = nonEmpty(payload, "name");
            if (!id || !name) return false;
            markWork();
            openTools_[std::string(*id)] = std::string(*name);
            if (wait_ == Wait::none && !compacting_) response_.activity = SessionActivity::tool;
        } else if (type == "tool.result") {
            auto id = nonEmpty(payload, "toolCallId");
            if (!id) return false;
            openTools_.erase(std::string(*id));
            if (wait_ == Wait::none && !compacting_) continueActivity();
        } else if (type == "permission.request" || type == "PermissionRequest") {
            markWork();
            wait_ = Wait::permission;
            response_.activity = SessionActivity::waitingPermission;
        } else if (type == "question.request" || type == "QuestionRequest") {
            markWork();
            wait_ = Wait::question;
            response_.activity = SessionActivity::waitingQuestion;
        } else if (type == "permission.result" || type == "PermissionResult" || type == "question.result" ||
                   type == "QuestionResult") {
            wait_ = Wait::none;
            continueActivity();
        } else if (type == "compact.begin" || type == "PreCompact") {
            compacting_ = true;
            response_.activity = SessionActivity::compacting;
        } else if (type == "compact.end" || type == "PostCompact") {
            compacting_ = false;
            continueActivity();
        } else if (type == "agent.turn.ended" || type == "turn.ended" || type == "prompt.completed") {
            turnEnd(type, payload);
        } else if (type == "error" || type == "tool.error") {
            response_.turnOpen = false;
            turnActive_ = false;
            response_.activity = SessionActivity::error;
        } else if (type != "step.end") {
            return false;
        }
        return true;
    }

    bool applyPart(const JSONValue& payload) {
        const JSONValue* part = payload.member("part");
        if (!part || !part->objectValue()) return false;
        auto partType = stringMember(*part, "type");
        if (!partType) return false;
        response_.turnOpen = response_.hadActivity = true;
        if (*partType == "think" || *partType == "thinking") {
            turnActive_ = sawActivity_ = true;
            if (quiet() && !compacting_) response_.activity = SessionActivity::thinking;
        } else if (*partType == "text") {
            auto text = stringMember(*part, "text");
            if (!text) return false;
            auto messageID = nonEmpty(payload, "messageId");
            if (!messageID) messageID = nonEmpty(*part, "messageId");
            std::string joined = response_.messageText.value_or("");
            joined.append(*text);
            response_.messageText = tailTruncatedToUTF8Bytes(joined, KimiCodeResponse::textLimit);
            response_.messageID = sessionID_ + ":" + std::to_string(turn_ == 0 ? 1 : turn_) + ":" +
                                  std::string(messageID.value_or("response"));
            response_.textChangedAt = response_.lastEventAt;
            turnActive_ = sawActivity_ = true;
            if (quiet() && !compacting_) response_.activity = SessionActivity::streaming;
        } else {
            turnActive_ = sawActivity_ = true;
        }
        return true;
    }

    void turnEnd(std::string_view type, const JSONValue& payload) {
        std::optional<std::string_view> reason = stringMember(payload, "outcome");
        if (!reason) reason = stringMember(payload, "reason");
        if (!reason) reason = stringMember(payload, "lastTurnReason");
        if (!reason && type == "prompt.completed") reason = "completed";
        response_.turnOpen = false;
        openTools_.clear();
        compacting_ = false;
        turnActive_ = false;
        wait_ = Wait::none;
        auto outcome = normalizedTurnOutcome(reason);
        if (!outcome) response_.activity = SessionActivity::starting;
        else if (*outcome == "completed") response_.activity = sawActivity_ ? SessionActivity::done : SessionActivity::idle;
        else if (*outcome == "cancelled") response_.activity = SessionActivity::idle;
        else response_.activity = SessionActivity::error;
    }
};

}  // namespace

std::optional<KimiCodeResponse> KimiCodeResponse::parse(std::string_view wire, std::string_view sessionID) {
    if (!isValidKimiSessionID(sessionID)) return std::nullopt;
    WireFold fold(sessionID);
    if (wire.size() > inputLimit) return fold.offline();
    std::string text = unicode::isValidUTF8(wire) ? std::string(wire) : unicode::sanitizeUTF8(wire);
    std::string_view rest = text;
    while (true) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // an unfinished last line
        if (!fold.apply(rest.substr(0, end))) return fold.offline();
        rest.remove_prefix(end + 1);
    }
    return fold.result();
}

}  // namespace vazadar
