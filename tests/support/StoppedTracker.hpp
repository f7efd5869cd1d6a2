#pragma once
// A session tracker that is never started, for a pad session feed to pass through to.
#include <memory>
#include <string>
#include <utility>

#include "VazadarSessions/Tracker/SessionTracker.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::testing {

inline std::shared_ptr<SessionTracker> stoppedTracker(const TempFolder& home, std::string labelPrefix = "test.vazadar") {
    SessionTrackerEnvironment env;
    env.claudeConfigDirectory = home.path() / ".claude";
    env.registryDirectory = home.path() / ".claude" / "sessions";
    env.claudeDesktopIsRunning = [] { return false; };
    env.now = [] { return Date{800000000}; };
    env.serverNow = env.now;
    env.uptime = [] { return monotonicSeconds(); };
    env.timings = SessionTrackerEnvironment::defaultTimings();
    env.labelPrefix = std::move(labelPrefix);
    return SessionTracker::create(std::move(env));
}

}  // namespace vazadar::testing
