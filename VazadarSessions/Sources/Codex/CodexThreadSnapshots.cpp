#include "VazadarSessions/Sources/Codex/CodexThreadSnapshots.hpp"

#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarSessions/Sources/Codex/CodexSessionFiles.hpp"

namespace vazadar {

namespace {

constexpr double questionMaxAge = 600;
constexpr double childDoneListed = 30;

// The engine a thread's children are judged by.
CodexEngineStatus childEngine(const CodexThreadState& p, const CodexEngineStatus& engine) {
    if (p.isCLISession() || p.nativeEngineObserved) return {p.nativeEngineRunning, std::nullopt};
    if (p.isExecSession() || p.isCodexAppThread()) return {true, std::nullopt};
    return engine;
}

}  // namespace

std::optional<PendingQuestionInfo> codexThreadQuestion(const CodexThreadState& thread, SessionActivity activity, Date since) {
    if (activity != SessionActivity::waitingQuestion) return std::nullopt;
    const CodexOpenTool* tool = thread.newestBlockingTool();
    if (!tool || tool->questions.empty()) return std::nullopt;
    PendingQuestionInfo info;
    info.questions = tool->questions;
    info.requestedAt = since;
    info.requestText = tool->requestText;
    info.maxAgeSeconds = questionMaxAge;
    return info;
}

std::vector<SubagentSnapshot> codexSubagentSnapshots(const CodexThreadState& p, const std::string& parentUID,
                                                     const CodexEngineStatus& engine, const SessionTimings& timings,
                                                     Date now) {
    CodexEngineStatus e = childEngine(p, engine);
    std::vector<SubagentSnapshot> list;
    for (const auto& c : p.children) {
        bool listed = c.turnOpen || !c.openTools.empty() || c.hookPermission ||
                      (c.doneAt && now.timeIntervalSince(*c.doneAt) < childDoneListed);
        if (!listed) continue;
        DerivedActivity a = c.presentedActivity(e, now, timings, true);
        bool done = a.activity == SessionActivity::done;
        bool tool = a.activity == SessionActivity::tool;
        Date since = done && c.doneAt ? *c.doneAt : c.lastRecordAt.value_or(now);
        list.push_back(SubagentSnapshot::make(c.id, parentUID, c.title(), std::nullopt, a.activity, since, c.firstSeenAt,
                                              tool ? a.toolLabel : std::nullopt, tool ? a.toolKind : std::nullopt,
                                              c.message, a.statusDetail, c.recency(), done ? c.doneAt : std::nullopt, 0,
                                              false, std::nullopt));
    }
    return list;
}

DerivedActivity codexLocalActivity(const CodexThreadState& thread, const CodexEngineStatus& engine, Date now,
                                   const SessionTimings& timings) {
    return thread.presentedActivity(engine, now, timings, false);
}

SessionSnapshot codexLocalSnapshot(const CodexThreadState& t, const DerivedActivity& a, const CodexThreadSnapshotInputs& in,
                                   Date now) {
    bool tool = a.activity == SessionActivity::tool;
    std::optional<URL> openURL;
    if (auto link = codexThreadURL(t.id)) openURL = URL::fromString(*link);
    std::optional<SessionQualifier> qualifier;
    if (t.turnOpen && t.missedPromptHook && in.hooksExpected) qualifier = SessionQualifier::hooksNotReceived;
    std::string uid = AgentKind::codex.rawValue + "/" + std::string(localHost) + "/" + t.id;
    return SessionSnapshot::make({
        .id = t.id,
        .agent = AgentKind::codex,
        .host = std::string(localHost),
        .title = t.title(),
        .cwd = t.cwd(),
        .model = t.contextModel ? t.contextModel : t.dbModel,
        .activity = a.activity,
        .activitySince = in.since,
        .toolLabel = tool ? a.toolLabel : std::nullopt,
        .toolKind = tool ? a.toolKind : std::nullopt,
        .messageText = t.message,
        .messageID = t.messageID,
        .statusDetail = a.statusDetail,
        .subagentCount = t.subagentCount,
        .slot = 0,
        .cmuxWorkspaceID = t.cmuxWorkspaceID,
        .cmuxPanelID = t.cmuxPanelID,
        .entrypoint = t.entrypoint(),
        .openURL = openURL,
        .isBackground = false,
        .receivesHooks = true,
        .lastEventAt = t.recency(),
        .qualifier = qualifier,
        .pendingQuestion = codexThreadQuestion(t, a.activity, in.since),
        .subagents = codexSubagentSnapshots(t, uid, in.engine, in.timings, now),
    });
}

}  // namespace vazadar
