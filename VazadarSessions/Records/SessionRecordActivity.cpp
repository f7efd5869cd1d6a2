// The activity rule: an ordered list of tests, the first that holds decides.
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

bool isQuestionTool(std::string_view name) { return isQuestionToolName(name); }

DerivedActivity toolActivity(const OpenTool& tool, std::optional<std::string> detail) {
    DerivedActivity result{SessionActivity::tool, tool.label, std::move(detail), std::nullopt};
    result.toolKind = toolKindFor(tool.name, std::nullopt);
    return result;
}

bool mentionsQuestion(std::string_view waitingFor) {
    std::string lower = unicode::lowercased(waitingFor);
    return lower.find("input") != std::string::npos || lower.find("question") != std::string::npos ||
           lower.find("elicitation") != std::string::npos;
}

}  // namespace

bool SessionRecord::hasOpenQuestionTool() const {
    for (const auto& tool : openTools)
        if (isQuestionTool(tool.name)) return true;
    return false;
}

std::optional<SessionActivity> SessionRecord::subagentActivity(const std::string& agentID) const {
    auto it = subagents.find(agentID);
    if (it == subagents.end()) return std::nullopt;
    if (it->second.doneAt) return SessionActivity::done;
    if (permission && permission->agentID == agentID) return SessionActivity::waitingPermission;
    if (question && question->agentID == agentID) return SessionActivity::waitingQuestion;
    if (!it->second.openTools.empty()) return SessionActivity::tool;
    return SessionActivity::thinking;
}

DerivedActivity SessionRecord::deriveActivity(Date now, const SessionTimings& timings) const {
    auto age = [&](Date d) { return now.timeIntervalSince(d); };

    if (!remoteDisconnected && isStale(now, timings)) return {SessionActivity::offline, std::nullopt, "no signal", std::nullopt};
    if (errorDetail) return {SessionActivity::error, std::nullopt, errorDetail, std::nullopt};
    if (permission) return {SessionActivity::waitingPermission, std::nullopt, permission->label, std::nullopt};
    if (question) return {SessionActivity::waitingQuestion, std::nullopt, question->label, std::nullopt};
    for (auto it = openTools.rbegin(); it != openTools.rend(); ++it) {
        if (isQuestionTool(it->name))
            return {SessionActivity::waitingQuestion, std::nullopt, it->question ? it->question : std::optional(it->label),
                    std::nullopt};
    }
    if (!isBackground && registryStatus == "waiting") {
        if (!registryWaitingFor) return {SessionActivity::waitingPermission, std::nullopt, std::nullopt, std::nullopt};
        if (mentionsQuestion(*registryWaitingFor))
            return {SessionActivity::waitingQuestion, std::nullopt, registryWaitingFor, std::nullopt};
        return {SessionActivity::waitingPermission, std::nullopt, registryWaitingFor, std::nullopt};
    }
    if (remoteDisconnected) return {SessionActivity::offline, std::nullopt, "host disconnected", std::nullopt};
    if (compactingSince && age(*compactingSince) <= timings.staleBusyAfter)
        return {SessionActivity::compacting, std::nullopt, std::nullopt, std::nullopt};
    if (!openTools.empty()) return toolActivity(openTools.back(), subagentCountText());
    {
        const SubagentInfo* latest = nullptr;
        for (const auto& [id, info] : subagents) {
            if (info.openTools.empty()) continue;
            if (!latest || info.lastSeen > latest->lastSeen) latest = &info;
        }
        if (latest) return toolActivity(latest->openTools.back(), subagentCountText());
    }
    if (lastMessageAt && age(*lastMessageAt) < timings.streamingWindow && message)
        return {SessionActivity::streaming, std::nullopt, std::nullopt, std::nullopt};
    if (turnOpen || registryBusySinceStop() || (isBackground && backgroundState == "running"))
        return {SessionActivity::thinking, std::nullopt, subagentCountText(), std::nullopt};
    if (doneAt && age(*doneAt) < timings.doneDecay) return {SessionActivity::done, std::nullopt, std::nullopt, std::nullopt};
    if (sawSessionStart && !everPrompted && age(firstSeenAt) < timings.startingWindow)
        return {SessionActivity::starting, std::nullopt, std::nullopt, std::nullopt};
    return {SessionActivity::idle, std::nullopt, isBackground ? backgroundState : std::nullopt, std::nullopt};
}

}  // namespace vazadar
