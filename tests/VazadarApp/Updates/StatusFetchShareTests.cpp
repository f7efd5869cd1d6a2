#include "Vazadar/VazadarApp/Updates/StatusFetchShare.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/StandardErrorCapture.hpp"

namespace vazadar {
namespace {

// A share whose loads and join waits the test finishes by hand.
class StatusFetchShareTest : public ::testing::Test {
protected:
    RunLoopMainQueue main;
    testing::ManualClock clock;
    std::vector<StatusFetchShare::Completion> pendingLoads;
    std::vector<std::function<void()>> pendingWaits;
    std::vector<double> waitSeconds;
    StatusFetchShare share{main, clock.reader(),
                           [this](const BetaStatusFetcher&, StatusFetchShare::Completion done) { pendingLoads.push_back(std::move(done)); },
                           [this](double seconds, std::function<void()> action) {
                               waitSeconds.push_back(seconds);
                               pendingWaits.push_back(std::move(action));
                           }};
    std::vector<StatusFetchShare::Result> results;

    static BetaStatusFetcher fetcher(std::map<std::string, std::string> headers = {{"X-Vazadar-Mac", "m1"}}) {
        return BetaStatusFetcher("1.4.2", URL::literal("https://vazadar.app/beta/status.json"), std::move(headers));
    }
    void fetch(const BetaStatusFetcher& f) {
        share.fetch(f, [this](StatusFetchShare::Result result) { results.push_back(std::move(result)); });
    }
    void finishLoad(size_t index, StatusFetchShare::Result result) { pendingLoads.at(index)(std::move(result)); }
    std::string settle() {
        return testing::captureStandardError([this] { main.runPending(); });
    }
};

TEST_F(StatusFetchShareTest, RequestKeyOrdersHeaders) {
    EXPECT_EQ(StatusFetchShare::requestKey(fetcher({{"b", "2"}, {"a", "1"}})),
              "https://vazadar.app/beta/status.json\nVazadar/1.4.2\na: 1\nb: 2");
}

TEST_F(StatusFetchShareTest, ACallWithinAMinuteJoinsTheRunningFetch) {
    fetch(fetcher());
    clock.advance(5);
    fetch(fetcher());
    EXPECT_EQ(share.loads, 1);
    ASSERT_EQ(pendingLoads.size(), 1u);
    EXPECT_EQ(waitSeconds, std::vector<double>{25});
    std::string log = testing::captureStandardError([&] { finishLoad(0, "bytes"); });
    EXPECT_EQ(log, "vazadar: status: shared the fetch started 5 s ago\n");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "bytes");
    EXPECT_EQ(results[1], "bytes");
    // The wait ending later changes nothing.
    pendingWaits.at(0)();
    EXPECT_EQ(results.size(), 2u);

    // A finished fetch is still shared within its minute.
    clock.advance(50);
    fetch(fetcher());
    EXPECT_EQ(settle(), "vazadar: status: shared the fetch started 55 s ago\n");
    EXPECT_EQ(results.back(), "bytes");
    EXPECT_EQ(share.loads, 1);
}

TEST_F(StatusFetchShareTest, LateStaleOrOtherRequestsFetchAlone) {
    fetch(fetcher());
    clock.advance(1);
    fetch(fetcher());
    // The wait ends before the shared fetch: the joiner fetches alone.
    EXPECT_EQ(testing::captureStandardError([&] { pendingWaits.at(0)(); }), "vazadar: status: the shared fetch failed or is late; fetching alone\n");
    EXPECT_EQ(share.loads, 2);
    finishLoad(1, "alone");
    finishLoad(0, "shared");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "alone");
    EXPECT_EQ(results[1], "shared");

    clock.advance(60);
    fetch(fetcher());
    EXPECT_EQ(share.loads, 3);
    fetch(fetcher({{"X-Vazadar-Mac", "m2"}}));
    EXPECT_EQ(share.loads, 4);
    fetch(fetcher());
    EXPECT_EQ(share.loads, 5);
    // A clock set back never joins.
    clock.advance(-10);
    fetch(fetcher());
    EXPECT_EQ(share.loads, 6);
    EXPECT_TRUE(settle().empty());
}

TEST_F(StatusFetchShareTest, AFailedSharedFetchReachesOnlyItsStarter) {
    fetch(fetcher());
    finishLoad(0, std::unexpected(UpdateFailure(BetaFetchError::http(500))));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::unexpected(UpdateFailure(BetaFetchError::http(500))));
    clock.advance(10);
    fetch(fetcher());
    EXPECT_EQ(settle(), "vazadar: status: the shared fetch failed or is late; fetching alone\n");
    EXPECT_EQ(share.loads, 2);
    finishLoad(1, "second");
    EXPECT_EQ(results.back(), "second");
}

}  // namespace
}  // namespace vazadar
