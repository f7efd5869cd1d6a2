#include "VazadarSessions/Records/SessionHookApplier.hpp"

#include "VazadarSessions/Sources/ClaudeCode/ClaudeSubagentMeta.hpp"
#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarSessions/Records/MessageUpdater.hpp"
#include "VazadarSessions/Records/CmuxLocation.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionActivityDeriver.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/Records/SubagentEventApplier.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr int64_t minHostPID = 2;
constexpr int64_t maxHostPID = 2147483647;

bool isOneOf(const HookEventName& name, std::initializer_list<const HookEventName*> names) {
    for (const auto* n : names)
        if (name == *n) return true;
    return false;
}

std::optional<std::string> labelMember(const JSONValue& object, std::string_view key) {
    const JSONValue* member = object.member(key);
    if (!member) return std::nullopt;
    return sanitizedLabel(*member);
}

template <class... Keys>
std::optional<std::string> firstString(const JSONValue& object, Keys... keys) {
    std::optional<std::string> found;
    ((found = found ? found : payload::string(object, keys)), ...);
    return found;
}

// Events that count as activity of the session even when they do not change its turn.
bool marksActivity(const HookEvent& event) {
    return event.agentID ||
           isOneOf(event.name, {&HookEventName::preToolUse, &HookEventName::postToolUse, &HookEventName::postToolUseFailure,
                                &HookEventName::postToolBatch, &HookEventName::messageDisplay, &HookEventName::subagentStart,
                                &HookEventName::subagentStop});
}

}  // namespace

bool SessionHookApplier::isInteractiveTool(const std::optional<std::string>& name) {
    if (!name) return false;
    return InteractiveTools::contains(std::string_view(*name));
}

bool SessionHookApplier::endsTool(const HookEventName& name) {
    return isOneOf(name, {&HookEventName::postToolUse, &HookEventName::postToolUseFailure, &HookEventName::permissionDenied});
}

void SessionHookApplier::apply(const HookEvent& event) {
    const Date at = event.receivedAt;
    const JSONValue& p = event.payload;

    record_.receivesHooks = true;
    record_.lastHookAt = at;
    if (record_.lastEventAt < at) record_.lastEventAt = at;

    if (auto value = payload::nonEmptyString(p, "cwd")) record_.cwd = std::move(value);
    if (!event.agentID) noteHost(p);
    if (marksActivity(event)) record_.noteAnyActivity(at);

    if (event.agentID) {
        SubagentEventApplier(record_).apply(event, *event.agentID, at);
        return;
    }
    noteTitle(p);
    applyTurnEvent(event);
}

void SessionHookApplier::noteHost(const JSONValue& p) {
    if (auto pidValue = payload::integer(p, "vazadar_host_pid"); pidValue && *pidValue >= minHostPID && *pidValue <= maxHostPID)
        record_.hookHostPID = static_cast<int32_t>(*pidValue);
    CmuxLocation cmux = CmuxLocation::fromHookPayload(p);
    if (cmux.workspaceID) record_.cmuxWorkspaceID = std::move(cmux.workspaceID);
    if (cmux.panelID) record_.cmuxPanelID = std::move(cmux.panelID);
    if (auto parent = payload::nonEmptyString(p, "parent_session_id")) record_.parentSessionID = std::move(parent);
    auto label = labelMember(p, "agent_description");
    if (!label) label = labelMember(p, "workflow_name");
    if (label) record_.helperName = std::move(label);
}

void SessionHookApplier::noteTitle(const JSONValue& p) {
    if (auto title = payload::string(p, "session_title")) {
        std::string_view trimmed = unicode::trimWhitespaceAndNewlines(*title);
        if (!trimmed.empty()) record_.hookTitle = std::string(trimmed);
    }
}

void SessionHookApplier::applyTurnEvent(const HookEvent& event) {
    const Date at = event.receivedAt;
    const JSONValue& p = event.payload;
    const HookEventName& name = event.name;

    if (name == HookEventName::sessionStart) {
        startSession(p, at);
    } else if (name == HookEventName::userPromptSubmit) {
        submitPrompt(at);
    } else if (name == HookEventName::preToolUse) {
        record_.turnOpen = true;
        startOpenTool(record_.openTools, p, at);
    } else if (endsTool(name)) {
        endTool(name, p);
    } else if (name == HookEventName::postToolBatch) {
        record_.openTools.clear();
        record_.permission.reset();
        record_.turnOpen = true;
    } else if (name == HookEventName::permissionRequest) {
        requestDecision(p, at);
    } else if (name == HookEventName::notification) {
        notify(p, at);
    } else if (name == HookEventName::elicitation) {
        elicit(p, at);
    } else if (name == HookEventName::messageDisplay) {
        MessageUpdater(record_).applyDelta(p, at);
    } else if (name == HookEventName::preCompact) {
        record_.compactingSince = at;
    } else if (name == HookEventName::postCompact) {
        record_.compactingSince.reset();
    } else if (name == HookEventName::stop) {
        stop(p, at);
    } else if (name == HookEventName::stopFailure) {
        failStop(p, at);
    } else if (name == HookEventName::sessionEnd) {
        record_.ended = true;
    }
}

void SessionHookApplier::startSession(const JSONValue& p, Date at) {
    record_.sawSessionStart = true;
    if (auto m = payload::nonEmptyString(p, "model")) record_.model = std::move(m);
    record_.compactingSince.reset();
    if (payload::string(p, "source") == "compact") return;
    record_.clearTurn();
    record_.errorDetail.reset();
    record_.noteTurnActivity(at);
}

void SessionHookApplier::submitPrompt(Date at) {
    record_.noteTurnActivity(at);
    record_.everPrompted = true;
    record_.clearTurn();
    record_.turnOpen = true;
    record_.errorDetail.reset();
    record_.doneAt.reset();
    record_.message.reset();
    record_.messageID.reset();
    record_.lastMessageAt.reset();
}

void SessionHookApplier::endTool(const HookEventName& name, const JSONValue& p) {
    auto toolName = payload::string(p, "tool_name");
    closeOpenTool(record_.openTools, payload::string(p, "tool_use_id"), toolName);
    record_.permission.reset();
    if (name == HookEventName::postToolUse || isInteractiveTool(toolName)) record_.question.reset();
    if (name == HookEventName::postToolUseFailure && payload::boolean(p, "is_interrupt") == true) record_.clearTurn();
    else record_.turnOpen = true;
}

void SessionHookApplier::requestDecision(const JSONValue& p, Date at) {
    if (isInteractiveTool(payload::string(p, "tool_name"))) {
        if (!record_.question) record_.noteTurnActivity(at);
        record_.question = PendingDecision{firstString(p, "tool_question", "tool_label", "tool_name"), at};
    } else {
        if (!record_.permission) record_.noteTurnActivity(at);
        record_.permission = PendingDecision{firstString(p, "tool_label", "tool_name"), at, payload::string(p, "request_text"),
                                             payload::boolean(p, "request_shortened"), std::nullopt};
    }
}

void SessionHookApplier::notify(const JSONValue& p, Date at) {
    auto text = payload::nonEmptyString(p, "message");
    auto type = payload::string(p, "notification_type");
    if (!type) return;
    if (*type == "permission_prompt" || *type == "worker_permission_prompt") {
        if (!record_.permission && !record_.question && !SessionActivityDeriver(record_).hasOpenQuestionTool()) {
            record_.permission = PendingDecision{text, at};
            record_.noteTurnActivity(at);
        }
    } else if (*type == "elicitation_dialog" || *type == "agent_needs_input") {
        if (!record_.question) {
            record_.question = PendingDecision{text, at};
            record_.noteTurnActivity(at);
        }
    }
}

void SessionHookApplier::elicit(const JSONValue& p, Date at) {
    if (!record_.question) record_.noteTurnActivity(at);
    auto label = payload::nonEmptyString(p, "message");
    if (!label) label = payload::string(p, "mcp_server_name");
    record_.question = PendingDecision{label, at};
}

void SessionHookApplier::stop(const JSONValue& p, Date at) {
    record_.noteTurnActivity(at);
    record_.clearTurn();
    record_.errorDetail.reset();
    record_.doneAt = at;
    record_.lastStopAt = at;
    bool prune = true;
    if (const JSONValue* count = p.member("background_task_count"); count && count->numberValue()) {
        auto integer = count->intValue();
        prune = integer && *integer == 0;
    }
    if (prune) std::erase_if(record_.subagents, [&](const auto& entry) { return !entry.second.survivesStop(at); });
    if (auto text = payload::nonEmptyString(p, "last_assistant_message")) {
        auto promptID = payload::string(p, "prompt_id");
        MessageUpdater(record_).setFinal(*text, "stop:" + (promptID ? *promptID : secondsText(at)), at);
    }
}

void SessionHookApplier::failStop(const JSONValue& p, Date at) {
    record_.noteTurnActivity(at);
    record_.clearTurn();
    record_.doneAt.reset();
    record_.lastStopAt = at;
    auto error = payload::nonEmptyString(p, "error");
    if (!error) error = payload::nonEmptyString(p, "error_details");
    record_.errorDetail = error.value_or("error");
}

}  // namespace vazadar
