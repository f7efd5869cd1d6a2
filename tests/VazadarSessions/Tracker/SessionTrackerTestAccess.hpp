#pragma once
// What tests and benchmarks reach inside the tracker. State functions take the tracker as the
// state queue hands it to `onStateQueue` work, and must run there.
#include <functional>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar {

struct SessionTrackerTestAccess {
    using Tracker = SessionTracker;

    static void onStateQueue(Tracker& tracker, const std::function<void(Tracker&)>& work) { tracker.onStateQueue(work); }
    static int64_t generation(Tracker& tracker) { return tracker.generation(); }
    static SerialQueue& stateQueue(Tracker& tracker) { return *tracker.stateQueue_; }
    // The running source of an agent, from any thread but the state queue.
    static std::shared_ptr<TrackerSource> source(const Tracker& tracker, const AgentKind& kind) {
        std::lock_guard lock(tracker.publishLock_);
        auto found = tracker.sources_.find(kind);
        return found != tracker.sources_.end() ? found->second : nullptr;
    }
    // The same on the state queue.
    static TrackerSource* stateSource(Tracker& t, const AgentKind& kind) { return on(t).stateSource(kind); }

    // State-queue fields.
    static auto& records(Tracker& t) { return on(t).records_; }
    static auto& approvals(Tracker& t) { return on(t).held_->approvals_; }
    static auto& questionHolds(Tracker& t) { return on(t).held_->questionHolds_; }
    static auto& readOnlyQuestions(Tracker& t) { return on(t).held_->readOnlyQuestions_; }
    static auto& order(Tracker& t) { return on(t).order_; }
    static auto& stateDiagnostics(Tracker& t) { return on(t).stateDiagnostics_; }

    // State-queue operations.
    static void publish(Tracker& t, Date now) { on(t).publish(now); }
    static void schedulePublish(Tracker& t) { on(t).schedulePublish(); }
    static void performTick(Tracker& t, int64_t generation) { on(t).performTick(generation); }
    static std::vector<SessionSnapshot> buildSnapshots(Tracker& t, Date now) { return on(t).buildSnapshots(now); }
    static void applyHookEvent(Tracker& t, const HookEvent& event) { on(t).applyHookEvent(event); }
    static bool showsBackground(const Tracker& t) { return t.showsBackground(); }

private:
    static Tracker& on(Tracker& t) {
        VAZADAR_DCHECK_ON(t.stateQueue_);
        return t;
    }
};

}  // namespace vazadar
