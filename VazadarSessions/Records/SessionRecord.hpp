#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/OpenTool.hpp"
#include "VazadarSessions/Records/PendingDecision.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Records/SubagentInfo.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Session/SessionQualifier.hpp"

namespace vazadar {

struct HookEvent;
struct RegistryRow;
class JSONValue;

// Everything the tracker remembers about one agent session. Record code never reads the
// clock: every time it stores comes from an event's receivedAt or from the caller's `now`.
struct SessionRecord {
    static constexpr size_t messageLimit = 2048;  // UTF-8 bytes of `message` kept (the tail)

    SessionKey key;
    Date firstSeenAt;
    std::optional<std::string> identityID;
    std::optional<std::string> hookTitle;
    std::optional<std::string> customTitle;
    std::optional<std::string> aiTitle;
    std::optional<std::string> registryName;
    std::optional<std::string> desktopTitle;
    std::optional<std::string> cwd;
    std::optional<std::string> model;
    std::optional<int32_t> pid;
    std::optional<int32_t> hookHostPID;
    std::optional<std::string> cmuxWorkspaceID;
    std::optional<std::string> cmuxPanelID;
    std::optional<std::string> parentSessionID;
    std::optional<std::string> forkParentSessionID;
    std::optional<int32_t> helperArgumentsPID;
    std::optional<std::string> helperName;
    std::optional<std::string> entrypoint;
    std::optional<std::string> hostSessionID;
    std::optional<std::string> desktopSessionID;
    bool isBackground = false;
    std::optional<std::string> backgroundState;
    std::optional<Date> startedAt;
    bool receivesHooks = false;
    bool inRegistry = false;
    bool inReconciler = false;
    std::optional<std::string> registryStatus;
    std::optional<std::string> registryWaitingFor;
    std::optional<Date> registryStatusAt;
    std::optional<Date> registryAnchor;
    bool remoteDisconnected = false;
    bool sawSessionStart = false;
    bool everPrompted = false;
    bool turnOpen = false;
    std::vector<OpenTool> openTools;
    std::unordered_map<std::string, SubagentInfo> subagents;
    std::optional<PendingDecision> permission;
    std::optional<PendingDecision> question;
    std::optional<Date> compactingSince;
    std::optional<std::string> errorDetail;
    std::optional<Date> doneAt;
    std::optional<Date> lastStopAt;
    std::optional<Date> lastHookAt;
    std::optional<std::string> message;
    std::optional<std::string> messageID;
    std::optional<Date> lastMessageAt;
    bool ended = false;
    Date lastEventAt;
    SessionActivity activity = SessionActivity::idle;
    Date activitySince;
    std::optional<Date> turnActivityAt;
    std::optional<Date> anyActivityAt;

    SessionRecord() = default;
    SessionRecord(SessionKey key, Date now);

    bool operator==(const SessionRecord&) const = default;

    // Turn state kept by every event source.
    void noteAnyActivity(Date at);
    void noteTurnActivity(Date at);
    // Ends the turn: no open tools, decisions or compaction.
    void clearTurn();
    void closeOpenTool(const std::optional<std::string>& toolUseID, const std::optional<std::string>& toolName);
    bool isCompacting() const { return compactingSince.has_value(); }

    // Forwards to SessionHookApplier, SubagentEventApplier and MessageUpdater.
    void apply(const HookEvent& event);
    void markSubagentFinished(const std::string& agentID, Date now);
    void applyMessageDelta(const JSONValue& payload, Date now);
    void setFinalMessage(const std::string& text, const std::string& id, Date now);

    // Forwards to SessionRegistryMerger.
    void applyRegistry(const RegistryRow& row, bool applyStatus, Date now);

    // Forwards to SessionActivityDeriver and SessionPresentation.
    DerivedActivity deriveActivity(Date now, const SessionTimings& timings) const;
    std::optional<SessionActivity> subagentActivity(const std::string& agentID) const;
    int runningSubagentCount() const;
    bool isStale(Date now, const SessionTimings& timings) const;
    bool registryBusySinceStop() const;
    std::optional<SessionQualifier> qualifier(Date now, bool hooksExpected) const;
    std::optional<std::string> subagentCountText() const;
    std::string displayTitle() const;
};

// Whether some record is a background Claude Code session.
bool anyBackgroundClaudeRecord(const std::vector<SessionRecord>& records);
// The forkParentSessionID of every record that has one, in the table's order.
std::vector<std::string> forkParentSessionIDs(const std::unordered_map<SessionKey, SessionRecord>& records);
std::vector<std::string> forkParentSessionIDs(const std::map<SessionKey, SessionRecord>& records);

// The first running tool, in list order, that asks the user ("AskUserQuestion",
// "ExitPlanMode"); works on any tool type with a `name`.
template <class Tool>
std::optional<Tool> firstQuestionRunningTool(const std::vector<Tool>& tools) {
    for (const auto& tool : tools)
        if (tool.name == "AskUserQuestion" || tool.name == "ExitPlanMode") return tool;
    return std::nullopt;
}

// The "seconds text" of a date: seconds since 2001 in the shortest form that reads back,
// with ".0" after a whole number.
std::string secondsText(Date date);

}  // namespace vazadar
