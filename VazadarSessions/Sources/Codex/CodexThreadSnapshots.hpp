#pragma once
// What the keypad shows of Codex threads: the snapshot of a local thread, the subagent
// snapshots of its children, and the question a thread asks through its own transcript.
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

struct CodexThreadSnapshotInputs {
    CodexEngineStatus engine;
    SessionTimings timings;
    // Since when the shown activity holds.
    Date since;
    // Codex hooks are expected.
    bool hooksExpected = false;
};

// The question of the newest open tool that waits for the user, asked at `since`; nothing
// unless the activity is waitingQuestion and that tool has questions.
std::optional<PendingQuestionInfo> codexThreadQuestion(const CodexThreadState& thread, SessionActivity activity, Date since);

// Children that work, or finished less than 30 s ago, in the order of `children`.
std::vector<SubagentSnapshot> codexSubagentSnapshots(const CodexThreadState& parent, const std::string& parentUID,
                                                     const CodexEngineStatus& engine, const SessionTimings& timings,
                                                     Date now);

// The activity a local thread shows, as the tracker shows it (a hook permission never decides it).
DerivedActivity codexLocalActivity(const CodexThreadState& thread, const CodexEngineStatus& engine, Date now,
                                   const SessionTimings& timings);

SessionSnapshot codexLocalSnapshot(const CodexThreadState& thread, const DerivedActivity& activity,
                                   const CodexThreadSnapshotInputs& in, Date now);

}  // namespace vazadar
