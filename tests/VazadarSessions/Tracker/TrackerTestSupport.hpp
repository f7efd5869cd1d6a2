#pragma once
// A tracker on an injected clock with a temp Claude configuration folder, and a recorder of
// its published lists.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "tests/support/ClaudeTranscriptLines.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/VazadarSessions/HookServer/HookServerTestSupport.hpp"
#include "tests/VazadarSessions/HookServer/LongHookServerLimits.hpp"
#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/VazadarSessions/Sources/ClaudeCode/ClaudeCodeSourceTestAccess.hpp"
#include "tests/VazadarSessions/Tracker/SessionTrackerTestAccess.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/PublicationRecorder.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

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
        env.adjustHookServer = lengthenHookServerLimits;
        env.labelPrefix = "test.vazadar";
        return env;
    }
    void make(SessionTrackerEnvironment env) {
        tracker = SessionTracker::create(std::move(env));
        tracker->addObserver([this](const std::vector<SessionSnapshot>& list) { recorder.record(list); });
    }
    void TearDown() override { release(); }
    // Stops and destroys the tracker (joining its queues) before anything its environment
    // refers to goes away. Waiting on the state queue lets a publish already under way, which
    // holds the tracker, finish before the recorder goes.
    void release() {
        if (tracker) {
            tracker->stop();
            SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker&) {});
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
    PublicationRecorder recorder;
    std::shared_ptr<SessionTracker> tracker;
};

}  // namespace vazadar::testing
