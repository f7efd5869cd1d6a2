#include "VazadarSessions/Records/SubagentEventApplier.hpp"

#include "VazadarContracts/Session/HookEvent.hpp"
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionHookApplier.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"

namespace vazadar {

namespace {

bool isDecisionEvent(const HookEventName& name) {
    return name == HookEventName::permissionRequest || name == HookEventName::notification ||
           name == HookEventName::elicitation;
}

bool clearsSubagentTools(const HookEventName& name) {
    return name == HookEventName::postToolBatch || name == HookEventName::stop || name == HookEventName::stopFailure;
}

}  // namespace

void SubagentEventApplier::apply(const HookEvent& event, const std::string& agentID, Date now) {
    const JSONValue& p = event.payload;
    const HookEventName& name = event.name;

    if (isDecisionEvent(name)) {
        applyDecision(event, agentID);
        return;
    }
    if (name == HookEventName::subagentStop) {
        stop(event, agentID, now);
        return;
    }

    auto it = record_.subagents.find(agentID);
    SubagentInfo info = it != record_.subagents.end() ? it->second : SubagentInfo(now);
    bool isStart = name == HookEventName::subagentStart;
    if (info.doneAt && !isStart) return;
    if (isStart && info.doneAt) info = SubagentInfo(now);
    info.lastSeen = now;
    if (isStart) info.lifecycleNotBefore = now;
    if (auto type = payload::nonEmptyString(p, "agent_type")) info.agentType = std::move(type);
    if (info.agentType == SubagentInfo::workflowAgentType) info.isWorkflow = true;

    bool dropDecisions = false;
    bool includingQuestion = false;
    if (name == HookEventName::preToolUse) {
        startOpenTool(info.openTools, p, now);
    } else if (SessionHookApplier::endsTool(name)) {
        auto toolName = payload::string(p, "tool_name");
        closeOpenTool(info.openTools, payload::string(p, "tool_use_id"), toolName);
        dropDecisions = true;
        includingQuestion = name == HookEventName::postToolUse || SessionHookApplier::isInteractiveTool(toolName);
    } else if (clearsSubagentTools(name)) {
        info.openTools.clear();
    } else if (name == HookEventName::messageDisplay) {
        if (auto delta = payload::string(p, "delta")) {
            auto index = payload::integer(p, "index");
            std::string base = index && *index > 0 && info.latestText ? *info.latestText : std::string();
            info.latestText = tailTruncatedToUTF8Bytes(base + *delta, SessionRecord::messageLimit);
            info.lastMessageAt = now;
        }
    }
    record_.subagents[agentID] = std::move(info);
    if (dropDecisions) clearDecisions(agentID, includingQuestion);
}

void SubagentEventApplier::applyDecision(const HookEvent& event, const std::string& agentID) {
    auto oldPermission = record_.permission;
    auto oldQuestion = record_.question;
    HookEvent parent = event;
    parent.agentID.reset();
    SessionHookApplier(record_).apply(parent);
    if (record_.permission && record_.permission != oldPermission) record_.permission->agentID = agentID;
    if (record_.question && record_.question != oldQuestion) record_.question->agentID = agentID;
}

void SubagentEventApplier::stop(const HookEvent& event, const std::string& agentID, Date now) {
    const JSONValue& p = event.payload;
    auto it = record_.subagents.find(agentID);
    SubagentInfo info = it != record_.subagents.end() ? it->second : SubagentInfo(now);
    info.lastSeen = now;
    info.openTools.clear();
    if (!info.doneAt) info.doneAt = now;
    if (auto type = payload::nonEmptyString(p, "agent_type")) info.agentType = std::move(type);
    if (auto text = payload::nonEmptyString(p, "last_assistant_message")) info.latestText = std::move(text);
    record_.subagents[agentID] = std::move(info);
    clearDecisions(agentID, true);
}

void SubagentEventApplier::markFinished(const std::string& agentID, Date now) {
    auto it = record_.subagents.find(agentID);
    if (it == record_.subagents.end() || it->second.doneAt) return;
    it->second.doneAt = now;
    it->second.lastSeen = now;
    it->second.openTools.clear();
    it->second.hasRunningEvidence = false;
    clearDecisions(agentID, true);
}

void SubagentEventApplier::clearDecisions(const std::string& agentID, bool includingQuestion) {
    if (record_.permission && record_.permission->agentID == agentID) record_.permission.reset();
    if (includingQuestion && record_.question && record_.question->agentID == agentID) record_.question.reset();
}

}  // namespace vazadar
