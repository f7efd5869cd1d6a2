#include "VazadarSessions/Sources/ZCode/ZCodeTaskSnapshots.hpp"

#include "VazadarSessions/HookPayload/ToolLabel.hpp"

namespace vazadar {

namespace {

constexpr double questionMaxAge = 600;

}  // namespace

bool zcodeTaskIsShown(const ZCodeTaskState& task, bool showBackground, bool pinned, Date now, double recencyWindow) {
    if (!showBackground && task.isBackground) return false;
    if (pinned) return true;
    if (task.turnIsOpen()) return true;
    return now.timeIntervalSince(task.lastActivityAt()) <= recencyWindow;
}

std::optional<PendingQuestionInfo> zcodePendingQuestion(const ZCodeRunningTool& tool, Date fallbackDate) {
    if (tool.questions.empty()) return std::nullopt;
    PendingQuestionInfo info;
    info.questions = tool.questions;
    info.requestedAt = tool.startedAt.value_or(fallbackDate);
    info.maxAgeSeconds = questionMaxAge;
    return info;
}

SessionKey zcodeTaskKey(const std::string& taskID) { return SessionKey{AgentKind::zcode, std::string(localHost), taskID}; }

SessionSnapshot zcodeTaskSnapshot(const ZCodeTaskState& task, ZCodeTaskSnapshotInputs in) {
    const DerivedActivity& a = in.activity;
    bool tool = a.activity == SessionActivity::tool;
    std::optional<PendingQuestionInfo> question;
    if (a.activity == SessionActivity::waitingQuestion && task.facts) {
        for (const auto& running : task.facts->tools) {
            if (!isQuestionToolName(running.name)) continue;
            question = zcodePendingQuestion(running, in.since);
            break;
        }
    }
    return SessionSnapshot::make({
        .id = task.id,
        .agent = AgentKind::zcode,
        .host = std::string(localHost),
        .title = task.displayTitle(),
        .cwd = task.workspaceDirectory(),
        .model = task.modelName(),
        .activity = a.activity,
        .activitySince = in.since,
        .toolLabel = tool ? a.toolLabel : std::nullopt,
        .toolKind = tool ? a.toolKind : std::nullopt,
        .messageText = task.facts ? task.facts->text : std::nullopt,
        .messageID = task.facts ? task.facts->textID : std::nullopt,
        .statusDetail = a.statusDetail,
        .subagentCount = task.subagentCount,
        .slot = 0,
        .entrypoint = "zcode-desktop",
        .openURL = std::nullopt,
        .isBackground = task.isBackground,
        .receivesHooks = true,
        .lastEventAt = task.lastActivityAt(),
        .pendingApproval = std::move(in.pendingApproval),
        .pendingQuestion = std::move(question),
        .subagents = std::move(in.subagents),
    });
}

std::map<std::string, std::string> zcodeTaskTitles(const ZCodeSource::Output& output) {
    std::map<std::string, std::string> titles;
    for (const auto& task : output.tasks)
        if (auto title = task.title()) titles[task.id] = *title;
    return titles;
}

}  // namespace vazadar
