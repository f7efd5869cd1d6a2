#pragma once
// What tests and benchmarks reach inside the tracker. State functions take the tracker as the
// state queue hands it to `onStateQueue` work, and must run there.
#include <functional>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar {

struct SessionTrackerTestAccess {
    using Tracker = SessionTracker;
    using ClaudeSourcesState = SessionTracker::ClaudeSourcesState;

    static void onStateQueue(Tracker& tracker, const std::function<void(Tracker&)>& work) { tracker.onStateQueue(work); }
    static int64_t generation(Tracker& tracker) { return tracker.generation(); }
    static SerialQueue& stateQueue(Tracker& tracker) { return *tracker.stateQueue_; }
    static Tracker::ClaudeSourcesState claudeSourcesState(const Tracker& tracker) { return tracker.claudeSourcesState(); }

    // State-queue fields.
    static auto& records(Tracker& t) { return on(t).records_; }
    static auto& tombstones(Tracker& t) { return on(t).tombstones_; }
    static auto& approvals(Tracker& t) { return on(t).approvals_; }
    static auto& questionHolds(Tracker& t) { return on(t).questionHolds_; }
    static auto& readOnlyQuestions(Tracker& t) { return on(t).readOnlyQuestions_; }
    static auto& superseded(Tracker& t) { return on(t).superseded_; }
    static auto& desktopMeta(Tracker& t) { return on(t).desktopMeta_; }
    static auto& desktopContinuations(Tracker& t) { return on(t).desktopContinuations_; }
    static auto& order(Tracker& t) { return on(t).order_; }
    static auto& registryFiles(Tracker& t) { return on(t).registryFiles_; }
    static auto& stateDiagnostics(Tracker& t) { return on(t).stateDiagnostics_; }

    // State-queue operations.
    static void publish(Tracker& t, Date now) { on(t).publish(now); }
    static void schedulePublish(Tracker& t) { on(t).schedulePublish(); }
    static void performTick(Tracker& t, int64_t generation) { on(t).performTick(generation); }
    static std::vector<SessionSnapshot> buildSnapshots(Tracker& t, Date now) { return on(t).buildSnapshots(now); }
    static void applyHookEvent(Tracker& t, const HookEvent& event) { on(t).applyHookEvent(event); }
    static void scanSubagents(Tracker& t, SessionRecord& record, Date now) { on(t).scanSubagents(record, now); }
    static void applyRegistryScan(Tracker& t, const RegistryScan& scan, int64_t generation) {
        on(t).applyRegistryScan(scan, generation);
    }
    static void applyReconcilerResult(Tracker& t, const std::expected<std::vector<RegistryRow>, ReconcilerError>& result,
                                      int64_t generation) {
        on(t).applyReconcilerResult(result, generation);
    }
    static void applyDesktopMetadataScan(Tracker& t, std::vector<DesktopSessionMeta> metas, int64_t generation) {
        on(t).applyDesktopMetadataScan(std::move(metas), generation);
    }

private:
    static Tracker& on(Tracker& t) {
        VAZADAR_DCHECK_ON(t.stateQueue_);
        return t;
    }
};

}  // namespace vazadar
