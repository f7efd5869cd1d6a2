#include <gtest/gtest.h>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Tracker/SessionTrackerEnvironment.hpp"
#include "VazadarSessions/Tracker/TrackerHeldRequests.hpp"

using namespace vazadar;

namespace {

const Date kHeldAt = Date::fromUnix(1'700'000'000);

HeldApproval heldRequest(const std::string& id, const std::string& uid, bool question = false,
                         AgentKind agent = AgentKind::claudeCode) {
    HeldApproval held;
    held.requestID = id;
    held.sessionUID = uid;
    held.agent = agent;
    held.toolName = question ? "AskUserQuestion" : "Bash";
    held.receivedAt = kHeldAt;
    if (question) held.kind = HeldApproval::Kind::question({}, "digest");
    return held;
}

HookEvent hookEvent(const std::string& name, double secondsAfterHeld, std::string payloadJSON = "{}",
                    std::optional<std::string> agentID = std::nullopt) {
    HookEvent e;
    e.name = HookEventName(name);
    e.sessionID = "s";
    e.agentID = std::move(agentID);
    e.host = "local";
    e.agent = AgentKind::claudeCode;
    e.receivedAt = Date::fromUnix(1'700'000'000 + secondsAfterHeld);
    e.payload = *JSONValue::decode(payloadJSON);
    return e;
}

struct HeldRequestsFixture : ::testing::Test {
    std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>("test.held");
    TrackerHeldRequests held{queue, SessionTrackerEnvironment().sourceTraits};

    template <class F>
    auto onQueue(F&& work) {
        return queue->sync(std::forward<F>(work));
    }
    void hold(const HeldApproval& request) {
        onQueue([&] { held.applyServerEvent(ApprovalServerEvent::held(request)); });
    }
};

}  // namespace

TEST_F(HeldRequestsFixture, LaterHookEventsSupersedeTheSessionsHeldRequests) {
    struct Case {
        const char* name;
        HookEvent event;
        std::vector<std::string> released;
        std::optional<QuestionRelease> questionRelease;
    };
    const std::vector<Case> cases = {
        {"later tool use", hookEvent("PreToolUse", 5), {"s#1", "s#q1"}, QuestionRelease::closed},
        {"question answered in the terminal",
         hookEvent("PostToolUse", 5, R"({"tool_name":"AskUserQuestion"})"),
         {"s#1", "s#q1"},
         QuestionRelease::answeredOnScreen},
        {"another permission request keeps them", hookEvent("PermissionRequest", 5), {}, std::nullopt},
        {"a notification keeps them", hookEvent("Notification", 5), {}, std::nullopt},
        {"an earlier event keeps them", hookEvent("PreToolUse", -5), {}, std::nullopt},
        {"a subagent's event keeps the main agent's", hookEvent("PreToolUse", 5, "{}", "sub"), {}, std::nullopt},
    };
    for (const auto& c : cases) {
        TrackerHeldRequests fresh{queue, SessionTrackerEnvironment().sourceTraits};
        auto change = onQueue([&] {
            fresh.applyServerEvent(ApprovalServerEvent::held(heldRequest("s#1", "s")));
            fresh.applyServerEvent(ApprovalServerEvent::held(heldRequest("s#q1", "s", true)));
            return fresh.supersede(c.event, "s");
        });
        EXPECT_EQ(change.release, c.released) << c.name;
        EXPECT_EQ(change.changed, !c.released.empty()) << c.name;
        EXPECT_EQ(fresh.questionRelease("s#q1"), c.questionRelease) << c.name;
        auto shown = onQueue([&] { return fresh.approvalInfo("s", SessionActivity::waitingPermission).has_value(); });
        EXPECT_EQ(shown, c.released.empty()) << c.name;
    }
}

TEST_F(HeldRequestsFixture, ServerEventsKeepOnlyTheRequestsTheServerStillHolds) {
    // Codex requests are handed back at once and never shown.
    auto codex = onQueue([&] {
        return held.applyServerEvent(ApprovalServerEvent::held(heldRequest("c#1", "c", false, AgentKind::codex)));
    });
    EXPECT_EQ(codex.release, std::vector<std::string>{"c#1"});
    EXPECT_FALSE(codex.changed);

    hold(heldRequest("s#1", "s"));
    hold(heldRequest("s#q1", "s", true));
    // A release of an older request of the session leaves the newer one.
    onQueue([&] { held.applyServerEvent(ApprovalServerEvent::released("s#0", "s")); });
    onQueue([&] {
        auto approval = held.approvalInfo("s", SessionActivity::waitingPermission);
        ASSERT_TRUE(approval);
        EXPECT_EQ(approval->requestID, "s#1");
        EXPECT_FALSE(held.approvalInfo("s", SessionActivity::tool));
        auto question = held.questionInfo("s", SessionActivity::waitingQuestion);
        ASSERT_TRUE(question);
        EXPECT_EQ(question->digest, "digest");
    });
    EXPECT_FALSE(held.questionRelease("s#q1"));

    onQueue([&] { held.applyServerEvent(ApprovalServerEvent::released("s#q1", "s")); });
    EXPECT_EQ(held.questionRelease("s#q1"), QuestionRelease::closed);
    onQueue([&] { EXPECT_FALSE(held.questionInfo("s", SessionActivity::waitingQuestion)); });
}

TEST_F(HeldRequestsFixture, ReleasesByAgentAndBySubagent) {
    hold(heldRequest("a#1", "a"));
    HeldApproval sub = heldRequest("b#1", "b");
    sub.agentID = "sub";
    hold(sub);
    hold(heldRequest("z#1", "z", false, AgentKind::zcode));
    onQueue([&] {
        EXPECT_FALSE(held.releaseSubagentApproval("a", "sub"));
        EXPECT_FALSE(held.releaseSubagentApproval("b", "other"));
        EXPECT_EQ(held.releaseSubagentApproval("b", "sub"), std::optional<std::string>("b#1"));
        EXPECT_EQ(held.releaseWhere([](const AgentKind& agent) { return agent == AgentKind::zcode; }),
                  std::vector<std::string>{"z#1"});
        EXPECT_TRUE(held.approvalInfo("a", SessionActivity::waitingPermission));
        EXPECT_FALSE(held.approvalInfo("z", SessionActivity::waitingPermission));
    });
}

TEST_F(HeldRequestsFixture, RemembersHowTheLatestQuestionsEnded) {
    const size_t count = TrackerHeldRequests::questionReleaseLimit + 1;
    auto sessionUID = [](size_t i) { return std::string("s").append(std::to_string(i)); };
    auto requestID = [&](size_t i) { return sessionUID(i).append("#q"); };
    for (size_t i = 0; i < count; ++i) {
        const std::string uid = sessionUID(i);
        hold(heldRequest(requestID(i), uid, true));
        onQueue([&] { held.supersede(hookEvent("PostToolUse", 5, R"({"tool_name":"AskUserQuestion"})"), uid); });
        // A later release report does not overwrite the first answer.
        onQueue([&] { held.applyServerEvent(ApprovalServerEvent::released(requestID(i), uid)); });
    }
    EXPECT_FALSE(held.questionRelease(requestID(0)));
    for (size_t i = 1; i < count; ++i) EXPECT_EQ(held.questionRelease(requestID(i)), QuestionRelease::answeredOnScreen) << i;
}
