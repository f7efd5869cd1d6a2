#pragma once
// How the tracker shows ZCode tasks: which are shown, each one's snapshot, its pending question
// and the task titles used to focus a task.
#include <map>
#include <optional>
#include <string>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeSource.hpp"

namespace vazadar {

// Hidden when it is a background task and those are hidden (even pinned); else shown when
// pinned, while a turn runs, or while its last activity is within the recency window.
bool zcodeTaskIsShown(const ZCodeTaskState& task, bool showBackground, bool pinned, Date now, double recencyWindow);

// The questions of a running question tool; nothing when it has none.
std::optional<PendingQuestionInfo> zcodePendingQuestion(const ZCodeRunningTool& tool, Date fallbackDate);

SessionKey zcodeTaskKey(const std::string& taskID);

struct ZCodeTaskSnapshotInputs {
    DerivedActivity activity{};
    Date since{};
    std::optional<PendingApprovalInfo> pendingApproval{};
    std::vector<SubagentSnapshot> subagents{};
};

SessionSnapshot zcodeTaskSnapshot(const ZCodeTaskState& task, ZCodeTaskSnapshotInputs inputs);

// Task id to title: the index title, else the session title; tasks with neither are left out.
std::map<std::string, std::string> zcodeTaskTitles(const ZCodeSource::Output& output);

}  // namespace vazadar
