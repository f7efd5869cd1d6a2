#pragma once
// The pane endpoint's limits and times, its clock and its hop to the main thread; tests
// shorten the times and drive the clock.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace vazadar {

struct PaneEndpointOptions {
    double headTimeout = 2.0;
    double requestTimeout = 5.0;
    double idleTimeout = 30.0;
    double inputReplyTimeout = 2.0;
    double recentSubscriberWindow = 6.0;
    double visibilityOverrideLifetime = 60.0;
    double sweepInterval = 1.0;
    int64_t maxPollTimeoutMs = 15000;
    size_t maxConnections = 64;
    static constexpr int64_t maxFPS = 30;
    // Monotonic seconds; monotonicSeconds() when unset.
    std::function<double()> clock;
    // The user the discovery folder must belong to; the effective user when unset.
    std::optional<uint32_t> ownUser;
    // Runs demand reports on the main thread; when unset they run on the endpoint queue.
    std::function<void(std::function<void()>)> postToMain;
    // The endpoint queue's label.
    const char* queueLabel = "com.vazadar.app.pane-endpoint";
    const char* inputQueueLabel = "com.vazadar.app.pane-input";
};

}  // namespace vazadar
