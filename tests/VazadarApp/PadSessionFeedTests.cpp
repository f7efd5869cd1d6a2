#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Sessions/PadSessionFeed.hpp"
#include "tests/VazadarApp/FrameLoopTestSupport.hpp"

namespace vazadar::testing {
namespace {

class PadSessionFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        tracker = stoppedTracker(home);
        feed = std::make_shared<PadSessionFeed>(tracker);
    }
    void TearDown() override { tracker->stop(); }
    // The tracker publishes the events' sessions through its own publication.
    void addLiveSession(const std::string& id) {
        HookEvent event;
        event.name = HookEventName("SessionStart");
        event.sessionID = id;
        event.host = "local";
        event.agent = AgentKind::claudeCode;
        event.receivedAt = Date{800000000};
        event.payload = *JSONValue::decode("{}");
        feed->receiveHookEvent(event);
    }

    TempFolder home;
    std::shared_ptr<SessionTracker> tracker;
    std::shared_ptr<PadSessionFeed> feed;
};

TEST_F(PadSessionFeedTest, DemoSessionsReplaceTheTrackersWhileSet) {
    EXPECT_EQ(feed->sessions(), tracker->sessions());
    feed->setDemoSessions(idleSessions(2));
    ASSERT_EQ(feed->sessions().size(), 2u);
    EXPECT_EQ(feed->sessions()[1].id, "s1");
    // An empty list is a scene without sessions, not live mode.
    feed->setDemoSessions(std::vector<SessionSnapshot>{});
    EXPECT_TRUE(feed->sessions().empty());
    EXPECT_TRUE(feed->demoSessions().has_value());
    feed->setDemoSessions(std::nullopt);
    EXPECT_EQ(feed->sessions(), tracker->sessions());
}

TEST_F(PadSessionFeedTest, NoApprovalIsDecidedWhileDemoSessionsAreSet) {
    PendingApprovalInfo approval;
    approval.requestID = "codex-app:1";
    approval.appServerTarget = CodexAppServerApprovalTarget{};
    const bool live = tracker->canDecideApproval(approval);
    EXPECT_EQ(feed->canDecideApproval(approval), live);
    feed->setDemoSessions(std::vector<SessionSnapshot>{});
    EXPECT_FALSE(feed->canDecideApproval(approval));
    feed->setDemoSessions(std::nullopt);
    EXPECT_EQ(feed->canDecideApproval(approval), live);
}

TEST_F(PadSessionFeedTest, StartFailurePassesThroughUnchanged) {
    SessionTrackingConfiguration configuration;  // no hook token
    auto direct = tracker->start(configuration);
    ASSERT_FALSE(direct);
    auto throughFeed = feed->start(configuration);
    ASSERT_FALSE(throughFeed);
    EXPECT_EQ(throughFeed.error(), direct.error());
}

TEST_F(PadSessionFeedTest, ObserversAreTheTrackers) {
    std::mutex lock;
    std::vector<size_t> published;
    auto id = feed->addObserver([&](const std::vector<SessionSnapshot>& list) {
        std::lock_guard guard(lock);
        published.push_back(list.size());
    });
    // A start that fails on its token still runs the tracker's tick, which publishes.
    ASSERT_FALSE(feed->start(SessionTrackingConfiguration{}));
    feed->setDemoSessions(idleSessions(3));
    addLiveSession("live-1");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard guard(lock);
        return !published.empty();
    }));
    // Live changes still reach the observer; reading back through the feed shows the demo.
    EXPECT_EQ(feed->sessions().size(), 3u);
    feed->removeObserver(id);
}

}  // namespace
}  // namespace vazadar::testing
