#pragma once
// Everything known about one Codex thread, folded from its rollout records and hooks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarSessions/Sources/Codex/CodexRolloutRecord.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/PendingDecision.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarContracts/Session/ToolKind.hpp"

namespace vazadar {

struct HookEvent;
class JSONValue;

struct CodexOpenTool {
    std::string callID;
    std::string label;
    std::optional<std::string> question = std::nullopt;
    std::vector<QuestionSpec> questions = {};
    std::optional<std::string> requestText = std::nullopt;
    bool blocksOnUser = false;
    bool refinable = false;
    ToolKind kind = ToolKind::other;

    bool operator==(const CodexOpenTool&) const = default;
};

struct CodexEngineStatus {
    bool running = false;
    std::optional<Date> startedAt;
    bool operator==(const CodexEngineStatus&) const = default;

    static CodexEngineStatus notRunning() { return {}; }
};

struct CodexThreadState {
    static constexpr size_t listLimit = 16;

    std::string id;
    Date firstSeenAt;
    std::optional<CodexThreadMeta> meta;
    std::optional<std::string> dbName;
    std::optional<std::string> dbTitle;
    std::optional<std::string> dbCwd;
    std::optional<std::string> dbModel;
    std::optional<std::string> dbOriginator;
    std::optional<CodexThreadKind> dbKind;
    std::optional<Date> dbRecencyAt;
    bool nativeEngineRunning = false;
    bool nativeEngineObserved = false;
    std::optional<std::string> indexName;
    std::optional<std::string> contextCwd;
    std::optional<std::string> contextModel;
    bool turnOpen = false;
    std::optional<std::string> turnID;
    bool everStarted = false;
    std::vector<CodexOpenTool> openTools;
    std::optional<std::string> errorDetail;
    std::optional<Date> doneAt;
    bool interrupted = false;
    std::optional<Date> lastRecordAt;
    std::optional<int64_t> lastOrdinal;
    std::optional<Date> turnActivityAt;
    std::optional<Date> anyActivityAt;
    std::optional<std::string> message;
    std::optional<std::string> messageID;
    std::optional<Date> lastMessageAt;
    int subagentCount = 0;
    std::vector<CodexThreadState> children;
    std::vector<std::string> turns;
    std::optional<PendingDecision> hookPermission;
    std::optional<std::string> hookPermissionToolID;
    bool hookCompacting = false;
    std::optional<std::string> closedHookTurn;
    std::vector<std::string> finishedToolIDs;
    std::optional<Date> lastHookAt;
    std::optional<std::string> cmuxWorkspaceID;
    std::optional<std::string> cmuxPanelID;
    std::optional<Date> lastPromptHookAt;
    bool missedPromptHook = false;
    std::optional<Date> hookCheckAt;
    std::optional<Date> metaRecordAt;

    CodexThreadState() = default;
    CodexThreadState(std::string threadID, Date firstSeen) : id(std::move(threadID)), firstSeenAt(firstSeen) {}

    bool operator==(const CodexThreadState&) const = default;

    // Folds a hook; false when it was recognised as stale or out of order.
    bool applyHook(const HookEvent& event, Date at);
    // Folds a record; false (and no change) when its ordinal was already passed.
    bool applyRolloutRecord(const CodexRolloutRecord& record, Date now);
    void resetTranscript();

    bool isWorking() const { return turnOpen || !openTools.empty() || hookPermission.has_value(); }
    Date recency() const;
    // The newest open tool that waits for the user.
    const CodexOpenTool* newestBlockingTool() const;

    // Presentation.
    bool isCLISession() const;
    bool isExecSession() const;
    bool isCodexAppThread() const;
    std::optional<std::string> subagentSummary() const;
    // Never empty: a name, the folder's name, else "Codex " and the id's last six characters.
    std::string title() const;
    std::optional<std::string> cwd() const;
    // The originator lower-cased with blanks as hyphens ("codex-desktop").
    std::optional<std::string> entrypoint() const;
    // Of the newest open tool that waits for the user.
    std::optional<std::string> pendingRequestText() const;
    std::vector<QuestionSpec> pendingQuestions() const;
    DerivedActivity presentedActivity(const CodexEngineStatus& engine, Date now, const SessionTimings& timings,
                                      bool includeHookPermission) const;

    void noteTurnActivity(Date at);
    void noteAnyActivity(Date at);
    void recordTurn(const std::optional<std::string>& turn);
    void beginTurn(const std::optional<std::string>& turn);
    // Closes the open turn: no open tools, hook permission or compaction.
    void endTurn(Date at);
    // A rollout's TaskStarted: opens the turn unless a hook closed it, and may schedule the
    // check that its prompt hook arrived.
    void startRolloutTurn(const std::optional<std::string>& turn, Date at, Date now);
    // A rollout's TaskComplete or TurnAborted: closes the turn; false for the late end of an
    // older turn, which changes nothing else.
    bool endRolloutTurn(const std::optional<std::string>& turn, Date at);
    // A PreToolUse hook; false when the tool already finished (its PostToolUse came first).
    bool startHookTool(const JSONValue& payload, const std::optional<std::string>& toolUseID);
    // A PostToolUse hook: closes the tool, or remembers its id when it has not started yet.
    void finishHookTool(const std::optional<std::string>& toolUseID);
    // Adds an open tool in place of any with its call id, keeping the newest `listLimit`.
    void openTool(CodexOpenTool tool);
    void setMessage(const std::string& text, const std::string& id, Date at);
};

}  // namespace vazadar
