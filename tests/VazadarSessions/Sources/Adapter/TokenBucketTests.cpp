// The adapter API's rate limiter: lazy refill, burst cap, a refusal that still moves `last`,
// and a clock that goes backwards.
#include <gtest/gtest.h>

#include "VazadarSessions/Sources/Adapter/TokenBucket.hpp"

namespace vazadar {
namespace {

const Date t0{1000};

TEST(TokenBucketTests, FullBurstThenRefusalWithOneSecondWait) {
    TokenBucket bucket(20, 60);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(bucket.take(t0).admitted) << i;
    auto refused = bucket.take(t0);
    EXPECT_FALSE(refused.admitted);
    EXPECT_EQ(refused.retryAfter, 1);
    EXPECT_EQ(bucket.last, t0);
}

TEST(TokenBucketTests, TakesOverTime) {
    struct Case {
        const char* name;
        double tokensBefore;
        double lastOffset;  // seconds before the take's time; negative: the clock went back
        bool admitted;
        double tokensAfter;
    };
    const Case cases[] = {
        {"refill after a refusal", 0, 0.1, true, 1},
        {"an hour caps at burst", 0, 3600, true, 59},
        {"clock backwards, whole token there", 1, -5, true, 0},
        {"clock backwards, no refill", 0.5, -5, false, 0.5},
        {"exactly one token is enough", 1, 0, true, 0},
    };
    for (const auto& c : cases) {
        TokenBucket bucket(20, 60);
        bucket.tokens = c.tokensBefore;
        bucket.last = t0.addingTimeInterval(-c.lastOffset);
        auto taken = bucket.take(t0);
        EXPECT_EQ(taken.admitted, c.admitted) << c.name;
        EXPECT_EQ(taken.retryAfter, c.admitted ? 0 : 1) << c.name;
        EXPECT_NEAR(bucket.tokens, c.tokensAfter, 1e-9) << c.name;
        EXPECT_EQ(bucket.last, t0) << c.name;
    }
}

TEST(TokenBucketTests, RefusedTakesKeepTheRefillThatAccrued) {
    TokenBucket bucket(10, 20);
    bucket.tokens = 0;
    bucket.last = t0;
    // Hammering every 50 ms: each refused call moves `last`, and the refill still adds up.
    EXPECT_FALSE(bucket.take(t0.addingTimeInterval(0.05)).admitted);
    EXPECT_TRUE(bucket.take(t0.addingTimeInterval(0.1)).admitted);
}

TEST(TokenBucketTests, EqualityCoversEveryField) {
    TokenBucket a(20, 60), b(20, 60);
    EXPECT_EQ(a, b);
    b.last = t0;
    EXPECT_NE(a, b);
    EXPECT_NE(TokenBucket(20, 60), TokenBucket(10, 60));
}

}  // namespace
}  // namespace vazadar
