// The drain before the helper exits: accepting stops first, the core finishes within a
// bounded time, then parked calls are dropped and every connection closes.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "VazadarServiceHost/Dispatch/CoreDrainDelegate.hpp"
#include "tests/VazadarServiceHost/ServicesFixture.hpp"
#include "tests/VazadarServiceHost/ServicesServerTestAccess.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::HookSocketClient;

// Opens once; waiting on it before then blocks.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return open_; });
    }
    bool isOpen() {
        std::lock_guard lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Holds the drain until the test lets it go on: either before the core's drain, or with the
// core's queue held so that nothing else reaches the core meanwhile.
class HeldDrain final : public ServicesDrainDelegate {
public:
    HeldDrain(std::shared_ptr<CoreRuntime> runtime, bool holdTheCore) : runtime_(runtime), inner_(runtime), holdTheCore_(holdTheCore) {}
    void drain() override {
        started.open();
        if (holdTheCore_) runtime_->queue().sync([&] { release.wait(); });
        else release.wait();
        inner_.drain();
        finished.open();
    }
    Gate started, release, finished;

private:
    std::shared_ptr<CoreRuntime> runtime_;
    CoreDrainDelegate inner_;
    bool holdTheCore_;
};

class ServicesDrainTest : public testing::ServicesFixture {
protected:
    static std::string draining() { return R"({"code":"draining","message":"the helper is draining for an update","type":"error"})"; }
};

TEST_F(ServicesDrainTest, RequestsDuringTheDrainAreToldSoAndEveryConnectionClosesAfterIt) {
    startCore();
    auto held = std::make_shared<HeldDrain>(runtime, false);
    startServer([&](ServicesServer::Settings& settings) { settings.drainDelegate = held; });
    const Registration r = registration({"native"});
    auto waiter = welcomed(r);
    waiter.writeLine(request(JSONValue(1), "park", {{"key", JSONValue("k#1")}, {"deadlineMs", JSONValue(1000)}}));
    ASSERT_TRUE(testing::waitFor([&] { return parker->parkedCount() == 1; }));
    auto open = welcomed(r);
    auto late = HookSocketClient::unixSocket(socketPath());
    ASSERT_TRUE(late.connected());
    // Accepted before the drain starts, not left in the listener's backlog.
    ASSERT_TRUE(testing::waitFor([&] { return ServicesServerTestAccess::connectionCount(*server) == 3; }));

    std::thread drainer([&] { server->drainForUpdate(); });
    held->started.wait();
    // Accepting stopped before anything slow: the socket file is gone and a replacement
    // helper can bind the path.
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketPath())));
    EXPECT_FALSE(HookSocketClient::unixSocket(socketPath()).connected());
    auto replacementSettings = settingsFor(socketPath());
    replacementSettings.parker = CallParker::create(timers.starter());
    auto replacement = ServicesServer::create(std::move(replacementSettings));
    ASSERT_TRUE(replacement) << replacement.error().description();

    // Open connections are still served by this helper: requests get "draining", a hello its welcome.
    for (int i = 0; i < 2; ++i) {
        open.writeLine(request(JSONValue(2 + i), "other"));
        EXPECT_EQ(open.readLine(), draining());
    }
    late.writeLine(hello(r));
    EXPECT_EQ(late.readLine(), welcomeLine());
    late.writeLine(request(JSONValue(4), "other"));
    EXPECT_EQ(late.readLine(), draining());

    held->release.open();
    drainer.join();
    for (auto* client : {&waiter, &open, &late}) EXPECT_TRUE(client->closedWithoutMore());
    EXPECT_EQ(parker->parkedCount(), 0u);
    EXPECT_EQ(server->counters().requestsHandled, 4);
    EXPECT_EQ(historyOf("closeConnection"), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(history().arrayValue()->size(), historyOf("dispatch").size() + 4);  // the drain and three closes
    // The dropped parked call is never answered, not even at its deadline.
    timers.fireUpTo(CallParker::maxDeadlineMs);
    EXPECT_TRUE(historyOf("wake").empty());
    // The replacement's socket stays in place.
    EXPECT_TRUE(HookSocketClient::unixSocket(socketPath()).connected());
    // A second drain finds nothing left to do.
    server->drainForUpdate();
}

TEST_F(ServicesDrainTest, ADrainThatOverrunsItsTimeOutDoesNotHoldTheClose) {
    startCore();
    auto held = std::make_shared<HeldDrain>(runtime, true);
    startServer([&](ServicesServer::Settings& settings) {
        settings.drainDelegate = held;
        settings.drainTimeoutMs = 50;
    });
    const Registration r = registration({"spawn"});
    auto client = welcomed(r, "spawn");
    client.writeLine(request(JSONValue(1), "park", {{"key", JSONValue("k")}, {"deadlineMs", JSONValue(1000)}}));
    ASSERT_TRUE(testing::waitFor([&] { return parker->parkedCount() == 1; }));

    // The core stays busy draining: the connections close without waiting for it.
    server->drainForUpdate();
    EXPECT_TRUE(held->started.isOpen());
    EXPECT_FALSE(held->finished.isOpen());
    EXPECT_TRUE(client.closedWithoutMore());
    EXPECT_EQ(parker->parkedCount(), 0u);

    held->release.open();
    held->finished.wait();
    EXPECT_TRUE(historyOf("closeConnection").empty());
    EXPECT_EQ(historyOf("drain").size(), 1u);
}

TEST_F(ServicesDrainTest, WithoutADrainDelegateConnectionsCloseAtOnce) {
    startServer();
    const Registration r = registration({"native"});
    auto client = welcomed(r);
    server->drainForUpdate();
    EXPECT_TRUE(client.closedWithoutMore());
    EXPECT_EQ(historyOf("closeConnection"), std::vector<std::string>{"c1"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketPath())));
}

}  // namespace
}  // namespace vazadar
