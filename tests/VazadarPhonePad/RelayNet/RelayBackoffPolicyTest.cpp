#include "VazadarPhonePad/RelayNet/RelayBackoffPolicy.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "VazadarPhonePad/RelayNet/RelayConnectionStatus.hpp"

namespace vazadar {
namespace {

TEST(RelayBackoffPolicy, FailureDelaysDoubleUpToTheCeiling) {
    const auto policy = RelayBackoffPolicy::application();
    std::vector<double> delays;
    for (int64_t n = -1; n <= 9; ++n) delays.push_back(policy.failureDelay(n));
    EXPECT_EQ(delays, (std::vector<double>{0, 0, 1, 2, 4, 8, 16, 32, 60, 60, 60}));
    // The exponent stops at 16, so huge counts neither overflow nor pass the ceiling.
    EXPECT_EQ(policy.failureDelay(INT64_MAX), 60);
    RelayBackoffPolicy uncapped = policy;
    uncapped.maxSeconds = 1e9;
    EXPECT_EQ(uncapped.failureDelay(100), 65536);
    // A tiny base is held at 0.1 s.
    RelayBackoffPolicy tiny = policy;
    tiny.baseSeconds = 0.001;
    EXPECT_DOUBLE_EQ(tiny.failureDelay(1), 0.1);
}

TEST(RelayBackoffPolicy, JitterScalesTheCappedStep) {
    const auto policy = RelayBackoffPolicy::application();
    struct Case {
        int64_t failures;
        double jitter;
        double delay;
    };
    const Case cases[] = {
        {0, 0.5, 0},     {1, -1, 0.8},  {1, 0, 0.8},      {1, 0.5, 1.0}, {1, 1, 1.2},
        {1, 7, 1.2},     {3, 0.5, 4.0}, {7, 1, 60},  // 1.2 x 60 is capped again
        {7, 0, 48},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(policy.delay(c.failures, c.jitter), c.delay) << c.failures << " " << c.jitter;
    RelayBackoffPolicy fast = policy;
    fast.pingIntervalSeconds = 0.2;
    EXPECT_EQ(fast.pingInterval(), 1);
    EXPECT_EQ(policy.pingInterval(), 60);
}

TEST(RelayConnectionStatus, EqualityAndText) {
    EXPECT_EQ(RelayConnectionStatus::unavailable(3), RelayConnectionStatus::unavailable(3));
    EXPECT_NE(RelayConnectionStatus::unavailable(3), RelayConnectionStatus::unavailable(4));
    EXPECT_NE(RelayConnectionStatus::connected(), RelayConnectionStatus::pollingFallback());
    EXPECT_EQ(RelayConnectionStatus::unavailable(10).displayText(), "Away from desk unavailable");
    for (const auto& status : {RelayConnectionStatus::disconnected(), RelayConnectionStatus::connecting(), RelayConnectionStatus::connected(),
                               RelayConnectionStatus::pollingFallback()})
        EXPECT_EQ(status.displayText(), std::nullopt);
}

}  // namespace
}  // namespace vazadar
