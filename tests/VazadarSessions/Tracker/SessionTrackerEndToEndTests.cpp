#include "tests/VazadarSessions/Tracker/TrackerTestSupport.hpp"

namespace vazadar::testing {
namespace {

class TrackerEndToEnd : public TrackerTest {
protected:
    void SetUp() override {
        make(environment());
        tracker->setApprovalAgents({AgentKind::claudeCode});
        tracker->setAwayApprovalObserver([this](const AwayApprovalLifecycleEvent& e) {
            std::lock_guard lock(awayMutex);
            away.push_back(e);
        });
        auto config = configuration();
        config.hookSocketPath = socketDir.string() + "/run/hooks.sock";
        auto started = tracker->start(config);
        ASSERT_TRUE(started) << started.error().description();
    }
    // Posts a hook body of session s1; returns the open client (for a held request).
    HookSocketClient postHook(const std::string& event, const std::string& extra, bool hold = false) {
        clock.advance(1);
        std::string body = R"({"session_id":"s1","hook_event_name":")" + event + R"(","cwd":"/work/p")" + extra + "}";
        auto client = HookSocketClient::unixSocket(socketDir.string() + "/run/hooks.sock");
        client.write(postRequest(std::string("/h/") + kToken + "/" + event + (hold ? "?wait=1" : ""), body));
        return client;
    }
    void postAndAnswered(const std::string& event, const std::string& extra = "") {
        auto client = postHook(event, extra);
        auto response = client.readToEnd();
        ASSERT_TRUE(response);
        EXPECT_EQ(bodyOf(*response), "{}");
    }
    bool waitActivity(SessionActivity activity) {
        return recorder.waitFor([&](const std::vector<SessionSnapshot>& list) {
            const auto* s = findSession(list, "s1");
            return s && s->activity == activity;
        });
    }

    TempFolder socketDir;
    std::mutex awayMutex;
    std::vector<AwayApprovalLifecycleEvent> away;
};

TEST_F(TrackerEndToEnd, OneClaudeTurnThroughTheHookServer) {
    writeFile(transcriptPath("s1"), R"({"type":"custom-title","customTitle":"Fix the parser"})" "\n");

    postAndAnswered("SessionStart", R"(,"source":"startup")");
    ASSERT_TRUE(recorder.waitFor([](const auto& list) { return findSession(list, "s1") != nullptr; }));
    EXPECT_EQ(findSession(recorder.all().back(), "s1")->title, "Fix the parser");

    postAndAnswered("UserPromptSubmit", R"(,"prompt":"fix it")");
    ASSERT_TRUE(waitActivity(SessionActivity::thinking));

    postAndAnswered("PreToolUse", R"(,"tool_name":"Bash","tool_use_id":"t1","tool_input":{"command":"make test"})");
    ASSERT_TRUE(waitActivity(SessionActivity::tool));
    EXPECT_NE(findSession(recorder.all().back(), "s1")->toolLabel.value_or("").find("make test"), std::string::npos);

    auto held = postHook("PermissionRequest", R"(,"tool_name":"Bash","tool_input":{"command":"make test"})", true);
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->activity == SessionActivity::waitingPermission && s->pendingApproval;
    }));
    auto pending = *findSession(recorder.all().back(), "s1")->pendingApproval;
    EXPECT_EQ(pending.toolName, "Bash");
    EXPECT_EQ(pending.maxAgeSeconds, 120);
    {
        std::lock_guard lock(awayMutex);
        ASSERT_FALSE(away.empty());
        EXPECT_EQ(away[0].kind, AwayApprovalLifecycleEvent::Case::held);
        EXPECT_EQ(away[0].approval.requestID, pending.requestID);
        EXPECT_EQ(away[0].sessionUID, "claude-code/local/s1");
    }
    EXPECT_EQ(tracker->decideHeldApproval(pending.requestID, true), ApprovalDecisionOutcome::delivered);
    auto reply = held.readToEnd();
    ASSERT_TRUE(reply);
    EXPECT_EQ(bodyOf(*reply), "{\"decision\":\"allow\"}");

    appendFile(transcriptPath("s1"), assistantLine("a1", "All tests pass."));
    postAndAnswered("PostToolUse", R"(,"tool_name":"Bash","tool_use_id":"t1")");
    ASSERT_TRUE(recorder.waitFor([](const auto& list) {
        const auto* s = findSession(list, "s1");
        return s && s->activity != SessionActivity::tool && s->activity != SessionActivity::waitingPermission;
    }));

    postAndAnswered("Stop", "");
    // The reply streams for a moment; the next ticks after the window show the finished turn.
    clock.advance(2);
    ASSERT_TRUE(waitActivity(SessionActivity::done));
    auto lists = recorder.all();
    const auto* last = findSession(lists.back(), "s1");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->messageText, std::optional<std::string>("All tests pass."));
    EXPECT_FALSE(last->pendingApproval);

    // The published activities, with repeats folded, in the order of the turn.
    std::vector<SessionActivity> seen;
    for (const auto& list : lists)
        if (const auto* s = findSession(list, "s1"); s && (seen.empty() || seen.back() != s->activity)) seen.push_back(s->activity);
    std::vector<SessionActivity> expected = {SessionActivity::starting, SessionActivity::thinking, SessionActivity::tool,
                                             SessionActivity::waitingPermission, SessionActivity::streaming, SessionActivity::done};
    EXPECT_EQ(seen, expected);
    {
        std::lock_guard lock(awayMutex);
        ASSERT_GE(away.size(), 2u);
        EXPECT_EQ(away[1], AwayApprovalLifecycleEvent::released(pending.requestID, "claude-code/local/s1"));
    }
    auto diagnostics = tracker->diagnostics();
    EXPECT_EQ(diagnostics.hookRequests, 6);
    EXPECT_EQ(diagnostics.undecodableEvents, 0);
}

}  // namespace
}  // namespace vazadar::testing
