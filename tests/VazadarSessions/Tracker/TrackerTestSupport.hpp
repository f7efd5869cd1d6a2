#pragma once
// A tracker on an injected clock with a temp Claude configuration folder, and a recorder of
// its published lists.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "tests/VazadarSessions/Sources/ClaudeCode/ClaudeTestSupport.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"

namespace vazadar::testing {

struct ManualClock {
    mutable std::mutex mutex;
    Date value{800000000};
    Date now() const {
        std::lock_guard lock(mutex);
        return value;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex);
        value = value.addingTimeInterval(seconds);
    }
};

struct PublishRecorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::vector<SessionSnapshot>> lists;

    void record(const std::vector<SessionSnapshot>& list) {
        {
            std::lock_guard lock(mutex);
            lists.push_back(list);
        }
        changed.notify_all();
    }
    template <class Pred>
    bool waitFor(Pred pred, double seconds = 20) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !lists.empty() && pred(lists.back()); });
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return lists.size();
    }
    std::vector<std::vector<SessionSnapshot>> all() {
        std::lock_guard lock(mutex);
        return lists;
    }
};

inline const SessionSnapshot* findSession(const std::vector<SessionSnapshot>& list, const std::string& id) {
    for (const auto& s : list)
        if (s.id == id) return &s;
    return nullptr;
}

class TrackerTest : public ::testing::Test {
protected:
    SessionTrackerEnvironment environment() {
        SessionTrackerEnvironment env;
        env.claudeConfigDirectory = home.path() / ".claude";
        env.registryDirectory = home.path() / ".claude" / "sessions";
        env.claudeDesktopIsRunning = [] { return false; };
        env.now = [this] { return clock.now(); };
        env.serverNow = [this] { return clock.now(); };
        env.uptime = [] { return monotonicSeconds(); };
        env.timings = SessionTrackerEnvironment::defaultTimings();
        env.labelPrefix = "test.vazadar";
        return env;
    }
    void make(SessionTrackerEnvironment env) {
        tracker = SessionTracker::create(std::move(env));
        tracker->setOnChange([this](const std::vector<SessionSnapshot>& list) { recorder.record(list); });
    }
    void TearDown() override { release(); }
    // Stops and destroys the tracker (joining its queues) before anything its environment
    // refers to goes away. Waiting on the state queue lets a publish already under way, which
    // holds the tracker, finish before the recorder goes.
    void release() {
        if (tracker) {
            tracker->stop();
            tracker->onStateQueue([](SessionTracker&) {});
        }
        tracker.reset();
    }
    std::filesystem::path transcriptPath(const std::string& sessionID) {
        return home.path() / ".claude" / "projects" / "-work-p" / (sessionID + ".jsonl");
    }
    HookEvent event(const std::string& name, const std::string& sessionID, std::string payloadJSON = "{}") {
        HookEvent e;
        e.name = HookEventName(name);
        e.sessionID = sessionID;
        e.host = "local";
        e.agent = AgentKind::claudeCode;
        e.receivedAt = clock.now();
        e.payload = *JSONValue::decode(payloadJSON);
        return e;
    }
    SessionTrackingConfiguration configuration(std::string token = kToken) {
        SessionTrackingConfiguration c;
        c.hookToken = std::move(token);
        c.enabledAgents = {AgentKind::claudeCode};
        c.controlToken = kControlToken;
        return c;
    }

    TempFolder home;
    ManualClock clock;
    PublishRecorder recorder;
    std::shared_ptr<SessionTracker> tracker;
};

}  // namespace vazadar::testing
