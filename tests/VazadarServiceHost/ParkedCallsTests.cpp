// Parked calls across the socket: the server, the dispatcher and the parker together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/VazadarServiceHost/ServicesFixture.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {


class ParkedCallsTest : public testing::ServicesFixture {
protected:
    void SetUp() override { startServer(); }
    static std::string park(int id, const std::string& key, int64_t deadline) {
        return request(JSONValue(id), "park", {{"key", JSONValue(key)}, {"deadlineMs", JSONValue(deadline)}});
    }
    static std::string wakeup(int id, const std::string& object) {
        return request(JSONValue(id), "wakeup", {{"objects", JSONValue(JSONValue::Array{JSONValue(object)})}});
    }
    static std::string woken(int id, const std::string& key) {
        return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{"woken":")" + key + R"("}})";
    }
    static std::string wokeReply(int id) { return R"({"id":)" + std::to_string(id) + R"(,"jsonrpc":"2.0","result":"woke"})"; }
    static std::string other(int id) { return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{"method":"other"}})"; }
    // Parking is asynchronous; this waits until the parker holds `count` calls.
    void waitParked(size_t count) {
        ASSERT_TRUE(testing::waitFor([&] { return parker->parkedCount() == count; }));
    }
};

TEST_F(ParkedCallsTest, AWakingReplyGoesOutBeforeTheCallsItWakes) {
    const Registration r = registration({"native"});
    auto waiter = welcomed(r);
    auto waker = welcomed(r);
    waiter.writeLine(park(1, "feed#b", 1000));
    waiter.writeLine(park(2, "feed#a", 1000));
    waitParked(2);
    // The waiter's later requests are answered while its calls wait.
    waiter.writeLine(request(JSONValue(3), "other"));
    EXPECT_EQ(waiter.readLine(), other(3));

    waiter.writeLine(wakeup(4, "feed"));
    EXPECT_EQ(waiter.readLine(), wokeReply(4));
    EXPECT_EQ(waiter.readLine(), woken(2, "feed#a"));
    EXPECT_EQ(waiter.readLine(), woken(1, "feed#b"));
    EXPECT_EQ(parker->parkedCount(), 0u);

    // Woken from another connection.
    waiter.writeLine(park(5, "feed#c", 1000));
    waitParked(1);
    waker.writeLine(wakeup(6, "feed"));
    EXPECT_EQ(waker.readLine(), wokeReply(6));
    EXPECT_EQ(waiter.readLine(), woken(5, "feed#c"));
    // Their deadlines passing later changes nothing.
    timers.fireUpTo(CallParker::maxDeadlineMs);
    waiter.writeLine(request(JSONValue(7), "other"));
    EXPECT_EQ(waiter.readLine(), other(7));
    EXPECT_EQ(historyOf("wake"), (std::vector<std::string>{"feed#a", "feed#b", "feed#c"}));
}

TEST_F(ParkedCallsTest, DeadlinesAreCappedAndAnswerThroughTheCore) {
    const Registration r = registration({"spawn"});
    auto client = welcomed(r, "spawn");
    client.writeLine(park(1, "slow", 60000));
    client.writeLine(park(2, "fast", -20));
    waitParked(2);
    EXPECT_EQ(timers.lengths(), (std::vector<int64_t>{CallParker::maxDeadlineMs, 0}));
    timers.fireUpTo(0);
    EXPECT_EQ(client.readLine(), woken(2, "fast"));
    timers.fireUpTo(CallParker::maxDeadlineMs);
    EXPECT_EQ(client.readLine(), woken(1, "slow"));
}

TEST_F(ParkedCallsTest, ASecondParkUnderTheSameKeyReleasesTheFirst) {
    const Registration r = registration({"native"});
    auto first = welcomed(r);
    auto second = welcomed(r);
    first.writeLine(park(1, "poll", 1000));
    waitParked(1);
    second.writeLine(park(2, "poll", 1000));
    EXPECT_EQ(first.readLine(), woken(1, "poll"));
    waitParked(1);
    // The first call's timer was cancelled; the second's deadline answers it.
    timers.fireUpTo(1000);
    EXPECT_EQ(second.readLine(), woken(2, "poll"));
    EXPECT_EQ(parker->parkedCount(), 0u);
}

TEST_F(ParkedCallsTest, ACallWhoseConnectionClosedIsAnsweredByNobody) {
    const Registration r = registration({"native"});
    {
        auto gone = welcomed(r);
        gone.writeLine(park(1, "inbox#1", 1000));
        waitParked(1);
    }
    ASSERT_TRUE(testing::waitFor([&] { return historyOf("closeConnection") == std::vector<std::string>{"c1"}; }));
    // Its deadline passes: the dispatcher forgets the key without asking the core.
    timers.fireUpTo(1000);
    auto client = welcomed(r);
    client.writeLine(request(JSONValue(2), "other"));
    EXPECT_EQ(client.readLine(), other(2));
    EXPECT_TRUE(historyOf("wake").empty());

    // The same key parked again is answered through the core.
    client.writeLine(park(3, "inbox#1", 1000));
    waitParked(1);
    client.writeLine(wakeup(4, "inbox"));
    EXPECT_EQ(client.readLine(), wokeReply(4));
    EXPECT_EQ(client.readLine(), woken(3, "inbox#1"));
    EXPECT_EQ(historyOf("wake"), std::vector<std::string>{"inbox#1"});
}

TEST_F(ParkedCallsTest, AWakeForACallWhoseConnectionClosedSendsNothingAnywhere) {
    const Registration r = registration({"native"});
    auto waker = welcomed(r);
    {
        auto gone = welcomed(r);
        gone.writeLine(park(1, "box#1", 1000));
        waitParked(1);
    }
    ASSERT_TRUE(testing::waitFor([&] { return historyOf("closeConnection").size() == 1; }));
    // The closed connection's key no longer waits on its object: nothing to wake.
    waker.writeLine(wakeup(2, "box"));
    EXPECT_EQ(waker.readLine(), wokeReply(2));
    EXPECT_EQ(parker->parkedCount(), 1u);
    timers.fireUpTo(1000);
    waker.writeLine(request(JSONValue(3), "other"));
    EXPECT_EQ(waker.readLine(), other(3));
    EXPECT_TRUE(historyOf("wake").empty());
}

}  // namespace
}  // namespace vazadar
