#include "VazadarSessions/Records/SessionRecord.hpp"

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarSessions/Records/MessageUpdater.hpp"
#include "VazadarSessions/Records/SessionActivityDeriver.hpp"
#include "VazadarSessions/Records/SessionHookApplier.hpp"
#include "VazadarSessions/Records/SessionPresentation.hpp"
#include "VazadarSessions/Records/SessionRegistryMerger.hpp"
#include "VazadarSessions/Records/SubagentEventApplier.hpp"

namespace vazadar {

SessionRecord::SessionRecord(SessionKey k, Date now)
    : key(std::move(k)), firstSeenAt(now), lastEventAt(now), activity(SessionActivity::idle), activitySince(now) {}

std::string secondsText(Date date) {
    return formatSeconds(date.secondsSinceReferenceDate);
}

void SessionRecord::noteAnyActivity(Date at) {
    if (!anyActivityAt || *anyActivityAt < at) anyActivityAt = at;
}

void SessionRecord::noteTurnActivity(Date at) {
    if (!turnActivityAt || *turnActivityAt < at) turnActivityAt = at;
}

void SessionRecord::clearTurn() {
    turnOpen = false;
    openTools.clear();
    permission.reset();
    question.reset();
    compactingSince.reset();
}

void SessionRecord::closeOpenTool(const std::optional<std::string>& toolUseID, const std::optional<std::string>& toolName) {
    vazadar::closeOpenTool(openTools, toolUseID, toolName);
}

void SessionRecord::apply(const HookEvent& event) { SessionHookApplier(*this).apply(event); }

void SessionRecord::markSubagentFinished(const std::string& agentID, Date now) {
    SubagentEventApplier(*this).markFinished(agentID, now);
}

void SessionRecord::applyMessageDelta(const JSONValue& payload, Date now) { MessageUpdater(*this).applyDelta(payload, now); }

void SessionRecord::setFinalMessage(const std::string& text, const std::string& id, Date now) {
    MessageUpdater(*this).setFinal(text, id, now);
}

void SessionRecord::applyRegistry(const RegistryRow& row, bool applyStatus, Date now) {
    SessionRegistryMerger(*this).apply(row, applyStatus, now);
}

DerivedActivity SessionRecord::deriveActivity(Date now, const SessionTimings& timings) const {
    return SessionActivityDeriver(*this).derive(now, timings);
}

std::optional<SessionActivity> SessionRecord::subagentActivity(const std::string& agentID) const {
    return SessionActivityDeriver(*this).subagentActivity(agentID);
}

int SessionRecord::runningSubagentCount() const { return SessionPresentation(*this).runningSubagentCount(); }

bool SessionRecord::isStale(Date now, const SessionTimings& timings) const {
    return SessionActivityDeriver(*this).isStale(now, timings);
}

bool SessionRecord::registryBusySinceStop() const { return SessionActivityDeriver(*this).registryBusySinceStop(); }

std::optional<SessionQualifier> SessionRecord::qualifier(Date now, bool hooksExpected) const {
    return SessionPresentation(*this).qualifier(now, hooksExpected);
}

std::optional<std::string> SessionRecord::subagentCountText() const { return SessionPresentation(*this).subagentCountText(); }

std::string SessionRecord::displayTitle() const { return SessionPresentation(*this).displayTitle(); }

bool anyBackgroundClaudeRecord(const std::vector<SessionRecord>& records) {
    for (const auto& r : records)
        if (r.isBackground && r.key.agent.rawValue == "claude-code") return true;
    return false;
}

namespace {
template <class Map>
std::vector<std::string> forkParents(const Map& records) {
    std::vector<std::string> out;
    for (const auto& [key, record] : records)
        if (record.forkParentSessionID) out.push_back(*record.forkParentSessionID);
    return out;
}
}  // namespace

std::vector<std::string> forkParentSessionIDs(const std::unordered_map<SessionKey, SessionRecord>& records) {
    return forkParents(records);
}
std::vector<std::string> forkParentSessionIDs(const std::map<SessionKey, SessionRecord>& records) {
    return forkParents(records);
}

}  // namespace vazadar
