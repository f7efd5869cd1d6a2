#include "VazadarSessions/Records/SessionActivityDeriver.hpp"

#include "VazadarSessions/HookPayload/ToolLabel.hpp"
#include "VazadarSessions/Records/SessionPresentation.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

DerivedActivity toolActivity(const OpenTool& tool, std::optional<std::string> detail) {
    DerivedActivity result{SessionActivity::tool, tool.label, std::move(detail), std::nullopt};
    result.toolKind = toolKindFor(tool.name, std::nullopt);
    return result;
}

DerivedActivity plain(SessionActivity activity, std::optional<std::string> detail = std::nullopt) {
    return {activity, std::nullopt, std::move(detail), std::nullopt};
}

bool mentionsQuestion(std::string_view waitingFor) {
    std::string lower = unicode::lowercased(waitingFor);
    return lower.find("input") != std::string::npos || lower.find("question") != std::string::npos ||
           lower.find("elicitation") != std::string::npos;
}

}  // namespace

bool SessionActivityDeriver::hasOpenQuestionTool() const {
    for (const auto& tool : record_.openTools)
        if (isQuestionToolName(tool.name)) return true;
    return false;
}

std::optional<SessionActivity> SessionActivityDeriver::subagentActivity(const std::string& agentID) const {
    auto it = record_.subagents.find(agentID);
    if (it == record_.subagents.end()) return std::nullopt;
    if (it->second.doneAt) return SessionActivity::done;
    if (record_.permission && record_.permission->agentID == agentID) return SessionActivity::waitingPermission;
    if (record_.question && record_.question->agentID == agentID) return SessionActivity::waitingQuestion;
    if (!it->second.openTools.empty()) return SessionActivity::tool;
    return SessionActivity::thinking;
}

DerivedActivity SessionActivityDeriver::derive(Date now, const SessionTimings& timings) const {
    const SessionRecord& r = record_;
    auto age = [&](Date d) { return now.timeIntervalSince(d); };
    auto subagentCount = [&] { return SessionPresentation(r).subagentCountText(); };

    if (!r.remoteDisconnected && isStale(now, timings)) return plain(SessionActivity::offline, "no signal");
    if (r.errorDetail) return plain(SessionActivity::error, r.errorDetail);
    if (auto waiting = waitingActivity()) return *waiting;
    if (r.remoteDisconnected) return plain(SessionActivity::offline, "host disconnected");
    if (r.compactingSince && age(*r.compactingSince) <= timings.staleBusyAfter) return plain(SessionActivity::compacting);
    if (!r.openTools.empty()) return toolActivity(r.openTools.back(), subagentCount());
    if (const SubagentInfo* latest = latestSubagentWithOpenTool()) return toolActivity(latest->openTools.back(), subagentCount());
    if (r.lastMessageAt && age(*r.lastMessageAt) < timings.streamingWindow && r.message)
        return plain(SessionActivity::streaming);
    if (r.turnOpen || registryBusySinceStop() || (r.isBackground && r.backgroundState == "running"))
        return plain(SessionActivity::thinking, subagentCount());
    if (r.doneAt && age(*r.doneAt) < timings.doneDecay) return plain(SessionActivity::done);
    if (r.sawSessionStart && !r.everPrompted && age(r.firstSeenAt) < timings.startingWindow)
        return plain(SessionActivity::starting);
    return plain(SessionActivity::idle, r.isBackground ? r.backgroundState : std::nullopt);
}

std::optional<DerivedActivity> SessionActivityDeriver::waitingActivity() const {
    const SessionRecord& r = record_;
    if (r.permission) return plain(SessionActivity::waitingPermission, r.permission->label);
    if (r.question) return plain(SessionActivity::waitingQuestion, r.question->label);
    for (auto it = r.openTools.rbegin(); it != r.openTools.rend(); ++it) {
        if (isQuestionToolName(it->name))
            return plain(SessionActivity::waitingQuestion, it->question ? it->question : std::optional(it->label));
    }
    if (r.isBackground || r.registryStatus != "waiting") return std::nullopt;
    if (!r.registryWaitingFor) return plain(SessionActivity::waitingPermission);
    if (mentionsQuestion(*r.registryWaitingFor)) return plain(SessionActivity::waitingQuestion, r.registryWaitingFor);
    return plain(SessionActivity::waitingPermission, r.registryWaitingFor);
}

const SubagentInfo* SessionActivityDeriver::latestSubagentWithOpenTool() const {
    const SubagentInfo* latest = nullptr;
    for (const auto& [id, info] : record_.subagents) {
        if (info.openTools.empty()) continue;
        if (!latest || info.lastSeen > latest->lastSeen) latest = &info;
    }
    return latest;
}

bool SessionActivityDeriver::isStale(Date now, const SessionTimings& timings) const {
    const SessionRecord& r = record_;
    if (r.inRegistry || r.inReconciler) return false;
    double silence = now.timeIntervalSince(r.lastEventAt);
    if (silence > timings.staleIdleAfter) return true;
    bool busy = r.turnOpen || !r.openTools.empty() || r.permission || r.question || r.compactingSince ||
                latestSubagentWithOpenTool() != nullptr;
    return busy && silence > timings.staleBusyAfter;
}

bool SessionActivityDeriver::registryBusySinceStop() const {
    if (record_.registryStatus != "busy") return false;
    if (!record_.lastStopAt) return true;
    return record_.registryStatusAt.value_or(Date::distantPast()) > *record_.lastStopAt;
}

}  // namespace vazadar
