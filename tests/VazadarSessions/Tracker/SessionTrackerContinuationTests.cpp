#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

// A Claude desktop session that continues on a new Claude Code session keeps its place.
class TrackerContinuations : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.tickInterval = 3600;
        env.desktopSessionsDirectory = home.path() / "claude-code-sessions";
        env.claudeDesktopIsRunning = [this] { return desktopRunning.load(); };
        // The tracker's own spacing (publications, metadata re-reads) follows the test's clock.
        env.uptime = [this] { return clock.now().secondsSinceReferenceDate; };
        make(env);
        ASSERT_TRUE(tracker->start(configuration()));
    }
    void writeMeta(const std::string& json) { writeFile(home.path() / "claude-code-sessions" / "org" / "user" / "local_d1.json", json); }
    void apply(const HookEvent& e) {
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyHookEvent(t, e); });
    }
    std::vector<SessionSnapshot> publishNow() {
        Date now = clock.now();
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::publish(t, now); });
        return tracker->sessions();
    }
    std::atomic<bool> desktopRunning{true};
};

TEST_F(TrackerContinuations, TheContinuingSessionTakesTheEndedOnesIdentity) {
    writeMeta(R"({"cliSessionId":"old","title":"Desktop chat"})");
    apply(event("SessionStart", "old"));
    auto list = publishNow();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "Desktop chat");
    EXPECT_EQ(list[0].openURL, URL::fromString("claude://code/continue?session=local_d1"));
    tracker->setPinned(list[0], true);
    ASSERT_TRUE(publishNow()[0].isPinned);

    // The old session ends; the desktop has not yet named its successor: a placeholder stays.
    clock.advance(1);
    apply(event("SessionEnd", "old"));
    list = publishNow();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].statusDetail, std::optional<std::string>("restarting session"));
    EXPECT_EQ(list[0].activity, SessionActivity::idle);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::desktopContinuations(t).size(), 1u); });

    // Three seconds later the new session's first hook arrives and the metadata names it.
    clock.advance(3);
    writeMeta(R"({"cliSessionId":"new","priorCliSessionIds":["old"],"title":"Desktop chat"})");
    apply(event("SessionStart", "new"));
    list = publishNow();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "new");
    EXPECT_EQ(list[0].identityID, std::optional<std::string>("old"));
    EXPECT_TRUE(list[0].isPinned);
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) {
        EXPECT_TRUE(SessionTrackerTestAccess::desktopContinuations(t).empty());
        EXPECT_TRUE(SessionTrackerTestAccess::superseded(t).contains(SessionKey{AgentKind::claudeCode, "local", "old"}));
    });
    // Late events of the superseded session are dropped.
    apply(event("UserPromptSubmit", "old"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { EXPECT_EQ(SessionTrackerTestAccess::records(t).size(), 1u); });
}

TEST_F(TrackerContinuations, NoContinuationWithoutTheDesktopApp) {
    writeMeta(R"({"cliSessionId":"old","title":"Desktop chat"})");
    apply(event("SessionStart", "old"));
    ASSERT_EQ(publishNow().size(), 1u);
    desktopRunning = false;
    apply(event("SessionEnd", "old"));
    EXPECT_TRUE(publishNow().empty());
}

TEST_F(TrackerContinuations, UnconfirmedContinuationsExpireAfterFifteenSeconds) {
    writeMeta(R"({"cliSessionId":"old","title":"Desktop chat"})");
    apply(event("SessionStart", "old"));
    publishNow();
    apply(event("SessionEnd", "old"));
    clock.advance(14.5);
    EXPECT_EQ(publishNow().size(), 1u);
    clock.advance(0.5);
    EXPECT_TRUE(publishNow().empty());
}

}  // namespace
}  // namespace vazadar::testing
