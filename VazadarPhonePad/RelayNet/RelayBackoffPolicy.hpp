#pragma once
// How the relay client waits between failed connection attempts, when it falls back to long
// polling and how often it pings. No defaults: the application names every value.
#include <cstdint>

namespace vazadar {

struct RelayBackoffPolicy {
    // First step, and the reconnect delay after a live session ends.
    double baseSeconds;
    // Ceiling of every delay.
    double maxSeconds;
    // Consecutive failures at which the status becomes unavailable.
    int64_t unavailableThreshold;
    // Consecutive failures at which the client falls back to long polling.
    int64_t pollFallbackFailureThreshold;
    // How long polling lasts, from the start of the fallback, before the WebSocket is tried again.
    double wsRetryFromPollSeconds;
    // Keep-alive period; below 1 counts as 1.
    double pingIntervalSeconds;

    // The application's policy: 1, 60, 10, 3, 900 and 60.
    static RelayBackoffPolicy application();

    // 0 below one failure; otherwise base x 2^(n-1) (exponent capped at 16), capped at the
    // maximum, at least 0.1 s.
    double failureDelay(int64_t failures) const;
    // The same with the capped step scaled by 0.8 (jitter <= 0) up to 1.2 (jitter >= 1) before
    // the 0.1 s floor, and capped again.
    double delay(int64_t afterFailures, double jitter) const;
    double pingInterval() const;

    bool operator==(const RelayBackoffPolicy&) const = default;
};

}  // namespace vazadar
