#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

class TrackerSnapshots : public TrackerTest {
protected:
    void SetUp() override {
        auto env = environment();
        env.tickInterval = 3600;
        make(env);
        ASSERT_TRUE(tracker->start(configuration()));
    }
    void apply(const HookEvent& e) {
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { SessionTrackerTestAccess::applyHookEvent(t, e); });
    }
    std::vector<SessionSnapshot> build() {
        std::vector<SessionSnapshot> out;
        Date now = clock.now();
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { out = SessionTrackerTestAccess::buildSnapshots(t, now); });
        return out;
    }
};

TEST_F(TrackerSnapshots, SubagentsFromTheirFilesAndTheirCompletion) {
    writeFile(transcriptPath("s1"), "");
    auto folder = home.path() / ".claude" / "projects" / "-work-p" / "s1" / "subagents";
    writeFile(folder / "agent-a1.meta.json", R"({"description":"Find the flaky test","agentType":"general-purpose","model":"claude-sonnet-4-5"})");
    writeFile(folder / "agent-a1.jsonl", assistantLine("x1", "Looking", "tool_use", "Grep"));
    apply(event("UserPromptSubmit", "s1"));
    HookEvent start = event("SubagentStart", "s1", R"({"agent_id":"a1","agent_type":"general-purpose"})");
    start.agentID = "a1";
    apply(start);
    // An id that is no plain file name never reaches the disk and never fails the event.
    HookEvent unsafe = event("SubagentStart", "s1", R"({"agent_id":"../../x"})");
    unsafe.agentID = "../../x";
    apply(unsafe);

    auto list = build();
    ASSERT_EQ(list.size(), 1u);
    const auto& s = list[0];
    ASSERT_EQ(s.subagents.size(), 2u);
    const SubagentSnapshot* a1 = nullptr;
    for (const auto& sub : s.subagents)
        if (sub.id == "a1") a1 = &sub;
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->name, "Find the flaky test");
    EXPECT_EQ(a1->detail, std::optional<std::string>("Sonnet"));
    EXPECT_EQ(a1->parentUID, "claude-code/local/s1");
    EXPECT_EQ(s.subagentCount, 2);

    // The subagent's transcript shows it was interrupted: the next scan finishes it, and a scan
    // within two seconds of the last one reads nothing.
    appendFile(folder / "agent-a1.jsonl", userTextLine("[Request interrupted by user]"));
    SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) {
        auto& r = SessionTrackerTestAccess::records(t).begin()->second;
        Date now = clock.now();
        SessionTrackerTestAccess::scanSubagents(t, r, now);
        EXPECT_TRUE(r.subagents.at("a1").doneAt.has_value());
        r.subagents.at("a1").doneAt.reset();
        SessionTrackerTestAccess::scanSubagents(t, r, now.addingTimeInterval(1.9));
        EXPECT_FALSE(r.subagents.at("a1").doneAt.has_value());
        SessionTrackerTestAccess::scanSubagents(t, r, now.addingTimeInterval(2.0));
        EXPECT_TRUE(r.subagents.at("a1").doneAt.has_value());
    });
    list = build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].subagentCount, 1);
}

TEST_F(TrackerSnapshots, RecencyWindowPinsAndSlots) {
    apply(event("SessionStart", "old"));
    apply(event("Stop", "old"));
    clock.advance(100);
    apply(event("SessionStart", "new"));
    apply(event("Stop", "new"));
    clock.advance(7100);  // "old" last acted exactly 7200 s ago
    auto list = build();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; }));
    clock.advance(0.5);
    list = build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, "new");

    // A pin keeps a quiet session listed.
    SessionTrackerTestAccess::onStateQueue(*tracker, [](SessionTracker& t) { SessionTrackerTestAccess::order(t).userPins.insert(SessionKey{AgentKind::claudeCode, "local", "old"}); });
    list = build();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& s : list) EXPECT_EQ(s.isPinned, s.id == "old");
}

TEST_F(TrackerSnapshots, EndedSessionsTellAway) {
    std::vector<AwayApprovalLifecycleEvent> events;
    std::mutex mutex;
    tracker->setAwayApprovalObserver([&](const AwayApprovalLifecycleEvent& e) {
        std::lock_guard lock(mutex);
        events.push_back(e);
    });
    apply(event("SessionStart", "s1"));
    apply(event("SessionEnd", "s1"));
    std::lock_guard lock(mutex);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], AwayApprovalLifecycleEvent::sessionEnded("claude-code/local/s1"));
}

}  // namespace
}  // namespace vazadar::testing

namespace vazadar::testing {
namespace {

TEST_F(TrackerSnapshots, SettersAndAcknowledgements) {
    apply(event("UserPromptSubmit", "abc"));
    apply(event("Stop", "abc"));
    auto doneAt = [&] {
        std::optional<Date> at;
        SessionTrackerTestAccess::onStateQueue(*tracker, [&](SessionTracker& t) { at = SessionTrackerTestAccess::records(t).begin()->second.doneAt; });
        return at;
    };
    ASSERT_TRUE(doneAt());
    tracker->markRead("claude-code/abc");  // two parts: nothing
    tracker->markRead("codex/local/abc");  // another agent
    EXPECT_TRUE(doneAt());
    tracker->markRead("claude-code/local/abc");
    EXPECT_FALSE(doneAt());

    // A window of at least a minute.
    tracker->setRecencyMinutes(0);
    clock.advance(59);
    EXPECT_EQ(build().size(), 1u);
    clock.advance(2);
    EXPECT_TRUE(build().empty());
    tracker->setRecencyMinutes(120);
    auto list = build();
    ASSERT_EQ(list.size(), 1u);

    // A pin lands only on the slot that still holds the session.
    SessionSnapshot moved = list[0];
    moved.slot += 5;
    tracker->setPinned(moved, true);
    EXPECT_FALSE(build()[0].isPinned);
    tracker->setPinned(list[0], true);
    EXPECT_TRUE(build()[0].isPinned);
}

}  // namespace
}  // namespace vazadar::testing
