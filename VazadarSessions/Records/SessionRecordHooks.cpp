// Folding a decoded hook event into a session record.
#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr int64_t minHostPID = 2;
constexpr int64_t maxHostPID = 2147483647;

bool isOneOf(const HookEventName& name, std::initializer_list<const HookEventName*> names) {
    for (const auto* n : names)
        if (name == *n) return true;
    return false;
}

std::optional<std::string> uuidMember(const JSONValue& object, std::string_view key) {
    auto text = payload::string(object, key);
    if (!text) return std::nullopt;
    JSON json = *text;
    return validUUIDString(&json);
}

std::optional<std::string> labelMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    if (!member) return std::nullopt;
    return sanitizedLabel(*member);
}

bool interactiveTool(const std::optional<std::string>& name) {
    if (!name) return false;
    return InteractiveTools::contains(std::string_view(*name));
}

template <class... Keys>
std::optional<std::string> firstString(const JSONValue& object, Keys... keys) {
    std::optional<std::string> found;
    ((found = found ? found : payload::string(object, keys)), ...);
    return found;
}

}  // namespace

void SessionRecord::apply(const HookEvent& event) {
    const Date at = event.receivedAt;
    const JSONValue& p = event.payload;
    const HookEventName& name = event.name;

    receivesHooks = true;
    lastHookAt = at;
    if (lastEventAt < at) lastEventAt = at;

    if (auto value = payload::nonEmptyString(p, "cwd")) cwd = std::move(value);

    if (!event.agentID) {
        if (auto pidValue = payload::integer(p, "vazadar_host_pid"); pidValue && *pidValue >= minHostPID && *pidValue <= maxHostPID)
            hookHostPID = static_cast<int32_t>(*pidValue);
        if (const JSONValue* cmux = payload::object(p, "vazadar_cmux")) {
            if (auto workspace = uuidMember(*cmux, "workspace")) cmuxWorkspaceID = std::move(workspace);
            if (auto panel = uuidMember(*cmux, "panel")) cmuxPanelID = std::move(panel);
        }
        if (auto parent = payload::nonEmptyString(p, "parent_session_id")) parentSessionID = std::move(parent);
        auto label = labelMember(p, "agent_description");
        if (!label) label = labelMember(p, "workflow_name");
        if (label) helperName = std::move(label);
    }

    if (event.agentID ||
        isOneOf(name, {&HookEventName::preToolUse, &HookEventName::postToolUse, &HookEventName::postToolUseFailure,
                       &HookEventName::postToolBatch, &HookEventName::messageDisplay, &HookEventName::subagentStart,
                       &HookEventName::subagentStop})) {
        noteAnyActivity(at);
    }

    if (event.agentID) {
        applySubagentEvent(event, *event.agentID, at);
        return;
    }

    if (auto title = payload::string(p, "session_title")) {
        std::string_view trimmed = unicode::trimWhitespaceAndNewlines(*title);
        if (!trimmed.empty()) hookTitle = std::string(trimmed);
    }

    auto clearTurn = [this] {
        turnOpen = false;
        openTools.clear();
        permission.reset();
        question.reset();
        compactingSince.reset();
    };

    if (name == HookEventName::sessionStart) {
        sawSessionStart = true;
        if (auto m = payload::nonEmptyString(p, "model")) model = std::move(m);
        compactingSince.reset();
        if (payload::string(p, "source") == "compact") return;
        clearTurn();
        errorDetail.reset();
        noteTurnActivity(at);
    } else if (name == HookEventName::userPromptSubmit) {
        noteTurnActivity(at);
        everPrompted = true;
        turnOpen = true;
        openTools.clear();
        permission.reset();
        question.reset();
        errorDetail.reset();
        doneAt.reset();
        compactingSince.reset();
        message.reset();
        messageID.reset();
        lastMessageAt.reset();
    } else if (name == HookEventName::preToolUse) {
        turnOpen = true;
        std::string toolName = payload::string(p, "tool_name").value_or("Tool");
        std::string toolID = payload::string(p, "tool_use_id").value_or(toolName + "@" + secondsText(at));
        removeOpenTools(toolID);
        openTools.push_back(OpenTool{toolID, toolName, payload::string(p, "tool_label").value_or(toolName),
                                     payload::string(p, "tool_question")});
    } else if (isOneOf(name, {&HookEventName::postToolUse, &HookEventName::postToolUseFailure, &HookEventName::permissionDenied})) {
        auto toolName = payload::string(p, "tool_name");
        closeOpenTool(payload::string(p, "tool_use_id"), toolName);
        permission.reset();
        if (name == HookEventName::postToolUse || interactiveTool(toolName)) question.reset();
        if (name == HookEventName::postToolUseFailure && payload::boolean(p, "is_interrupt") == true) clearTurn();
        else turnOpen = true;
    } else if (name == HookEventName::postToolBatch) {
        openTools.clear();
        permission.reset();
        turnOpen = true;
    } else if (name == HookEventName::permissionRequest) {
        if (interactiveTool(payload::string(p, "tool_name"))) {
            if (!question) noteTurnActivity(at);
            question = PendingDecision{firstString(p, "tool_question", "tool_label", "tool_name"), at};
        } else {
            if (!permission) noteTurnActivity(at);
            permission = PendingDecision{firstString(p, "tool_label", "tool_name"), at, payload::string(p, "request_text"),
                                         payload::boolean(p, "request_shortened"), std::nullopt};
        }
    } else if (name == HookEventName::notification) {
        auto text = payload::nonEmptyString(p, "message");
        auto type = payload::string(p, "notification_type");
        if (!type) return;
        if (*type == "permission_prompt" || *type == "worker_permission_prompt") {
            if (!permission && !question && !hasOpenQuestionTool()) {
                permission = PendingDecision{text, at};
                noteTurnActivity(at);
            }
        } else if (*type == "elicitation_dialog" || *type == "agent_needs_input") {
            if (!question) {
                question = PendingDecision{text, at};
                noteTurnActivity(at);
            }
        }
    } else if (name == HookEventName::elicitation) {
        if (!question) noteTurnActivity(at);
        auto label = payload::nonEmptyString(p, "message");
        if (!label) label = payload::string(p, "mcp_server_name");
        question = PendingDecision{label, at};
    } else if (name == HookEventName::messageDisplay) {
        applyMessageDelta(p, at);
    } else if (name == HookEventName::preCompact) {
        compactingSince = at;
    } else if (name == HookEventName::postCompact) {
        compactingSince.reset();
    } else if (name == HookEventName::stop) {
        noteTurnActivity(at);
        clearTurn();
        errorDetail.reset();
        doneAt = at;
        lastStopAt = at;
        bool prune = true;
        if (const JSONValue* count = p.member("background_task_count"); count && count->numberValue()) {
            auto integer = count->intValue();
            prune = integer && *integer == 0;
        }
        if (prune) std::erase_if(subagents, [&](const auto& entry) { return !entry.second.survivesStop(at); });
        if (auto text = payload::nonEmptyString(p, "last_assistant_message")) {
            auto promptID = payload::string(p, "prompt_id");
            setFinalMessage(*text, "stop:" + (promptID ? *promptID : secondsText(at)), at);
        }
    } else if (name == HookEventName::stopFailure) {
        noteTurnActivity(at);
        clearTurn();
        doneAt.reset();
        lastStopAt = at;
        auto error = payload::nonEmptyString(p, "error");
        if (!error) error = payload::nonEmptyString(p, "error_details");
        errorDetail = error.value_or("error");
    } else if (name == HookEventName::sessionEnd) {
        ended = true;
    }
}

void SessionRecord::applySubagentEvent(const HookEvent& event, const std::string& agentID, Date now) {
    const JSONValue& p = event.payload;
    const HookEventName& name = event.name;

    if (isOneOf(name, {&HookEventName::permissionRequest, &HookEventName::notification, &HookEventName::elicitation})) {
        auto oldPermission = permission;
        auto oldQuestion = question;
        HookEvent parent = event;
        parent.agentID.reset();
        apply(parent);
        if (permission && permission != oldPermission) permission->agentID = agentID;
        if (question && question != oldQuestion) question->agentID = agentID;
        return;
    }

    if (name == HookEventName::subagentStop) {
        auto it = subagents.find(agentID);
        SubagentInfo info = it != subagents.end() ? it->second : SubagentInfo(now);
        info.lastSeen = now;
        info.openTools.clear();
        if (!info.doneAt) info.doneAt = now;
        if (auto type = payload::nonEmptyString(p, "agent_type")) info.agentType = std::move(type);
        if (auto text = payload::nonEmptyString(p, "last_assistant_message")) info.latestText = std::move(text);
        subagents[agentID] = std::move(info);
        clearSubagentDecisions(agentID, true);
        return;
    }

    auto it = subagents.find(agentID);
    SubagentInfo info = it != subagents.end() ? it->second : SubagentInfo(now);
    bool isStart = name == HookEventName::subagentStart;
    if (info.doneAt && !isStart) return;
    if (isStart && info.doneAt) info = SubagentInfo(now);
    info.lastSeen = now;
    if (isStart) info.lifecycleNotBefore = now;
    if (auto type = payload::nonEmptyString(p, "agent_type")) info.agentType = std::move(type);
    if (info.agentType == SubagentInfo::workflowAgentType) info.isWorkflow = true;

    bool clearDecisions = false;
    bool includingQuestion = false;
    if (name == HookEventName::preToolUse) {
        std::string toolName = payload::string(p, "tool_name").value_or("Tool");
        std::string toolID = payload::string(p, "tool_use_id").value_or(toolName + "@" + secondsText(now));
        std::erase_if(info.openTools, [&](const OpenTool& t) { return t.id == toolID; });
        info.openTools.push_back(OpenTool{toolID, toolName, payload::string(p, "tool_label").value_or(toolName),
                                          payload::string(p, "tool_question")});
    } else if (isOneOf(name, {&HookEventName::postToolUse, &HookEventName::postToolUseFailure, &HookEventName::permissionDenied})) {
        auto toolUseID = payload::string(p, "tool_use_id");
        auto toolName = payload::string(p, "tool_name");
        bool removed = false;
        if (toolUseID) {
            auto before = info.openTools.size();
            std::erase_if(info.openTools, [&](const OpenTool& t) { return t.id == *toolUseID; });
            removed = info.openTools.size() != before;
        }
        if (!removed && toolName) {
            for (auto rit = info.openTools.rbegin(); rit != info.openTools.rend(); ++rit) {
                if (rit->name == *toolName) {
                    info.openTools.erase(std::next(rit).base());
                    break;
                }
            }
        }
        clearDecisions = true;
        includingQuestion = name == HookEventName::postToolUse || interactiveTool(toolName);
    } else if (isOneOf(name, {&HookEventName::postToolBatch, &HookEventName::stop, &HookEventName::stopFailure})) {
        info.openTools.clear();
    } else if (name == HookEventName::messageDisplay) {
        if (auto delta = payload::string(p, "delta")) {
            auto index = payload::integer(p, "index");
            std::string base = index && *index > 0 && info.latestText ? *info.latestText : std::string();
            info.latestText = tailTruncatedToUTF8Bytes(base + *delta, messageLimit);
            info.lastMessageAt = now;
        }
    }
    subagents[agentID] = std::move(info);
    if (clearDecisions) clearSubagentDecisions(agentID, includingQuestion);
}

void SessionRecord::clearSubagentDecisions(const std::string& agentID, bool includingQuestion) {
    if (permission && permission->agentID == agentID) permission.reset();
    if (includingQuestion && question && question->agentID == agentID) question.reset();
}

void SessionRecord::markSubagentFinished(const std::string& agentID, Date now) {
    auto it = subagents.find(agentID);
    if (it == subagents.end() || it->second.doneAt) return;
    it->second.doneAt = now;
    it->second.lastSeen = now;
    it->second.openTools.clear();
    it->second.hasRunningEvidence = false;
    clearSubagentDecisions(agentID, true);
}

}  // namespace vazadar
