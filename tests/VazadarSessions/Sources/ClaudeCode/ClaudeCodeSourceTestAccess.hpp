#pragma once
// What tests reach inside the Claude Code source of a running tracker. The state functions take
// the tracker as the state queue hands it to `onStateQueue` work, and must run there.
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Sources/ClaudeCode/ClaudeCodeSource.hpp"
#include "tests/VazadarSessions/Tracker/SessionTrackerTestAccess.hpp"

namespace vazadar {

struct ClaudeCodeSourceTestAccess {
    using Tracker = SessionTracker;
    using Tombstone = ClaudeCodeSource::Tombstone;
    using ReadersState = ClaudeSessionReaders::State;

    // Which readers run; all absent while Claude Code is not. Any thread but the state queue.
    static ReadersState readersState(const Tracker& tracker) {
        auto source = std::dynamic_pointer_cast<ClaudeCodeSource>(SessionTrackerTestAccess::source(tracker, AgentKind::claudeCode));
        return source ? source->readers_.state() : ReadersState{};
    }

    // State-queue fields.
    static auto& tombstones(Tracker& t) { return on(t).tombstones_; }
    static auto& registryFiles(Tracker& t) { return on(t).registryFiles_; }
    static auto& superseded(Tracker& t) { return on(t).desktop_.superseded_; }
    static auto& desktopMeta(Tracker& t) { return on(t).desktop_.meta_; }
    static auto& desktopContinuations(Tracker& t) { return on(t).desktop_.continuations_; }

    // State-queue operations. The readers' results go nowhere while no Claude Code source runs.
    static void scanSubagents(Tracker& t, SessionRecord& record, Date now) { on(t).refreshSubagents(record, now); }
    static void applyRegistryScan(Tracker& t, const RegistryScan& scan, int64_t generation) {
        if (auto* source = find(t)) source->applyRegistryScan(scan, generation);
    }
    static void applyReconcilerResult(Tracker& t, const AgentsReconciler::Result& result, int64_t generation) {
        if (auto* source = find(t)) source->applyReconcilerResult(result, generation);
    }
    static void applyDesktopMetadataScan(Tracker& t, std::vector<DesktopSessionMeta> metas, int64_t generation) {
        if (auto* source = find(t)) source->applyDesktopMetadataScan(std::move(metas), generation);
    }

private:
    static ClaudeCodeSource* find(Tracker& t) {
        auto* source = dynamic_cast<ClaudeCodeSource*>(SessionTrackerTestAccess::stateSource(t, AgentKind::claudeCode));
        if (source) VAZADAR_DCHECK_ON(source->stateQueue_);
        return source;
    }
    static ClaudeCodeSource& on(Tracker& t) {
        auto* source = find(t);
        if (!source) std::abort();  // the test runs without the source it reaches into
        return *source;
    }
};

}  // namespace vazadar
