#include <gtest/gtest.h>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

PendingApprovalInfo approval(std::string id) {
    PendingApprovalInfo info;
    info.requestID = std::move(id);
    info.toolName = "Bash";
    return info;
}

SessionSnapshot waitingOn(std::string id, int64_t slot, std::string requestID) {
    auto s = session(std::move(id), slot, SessionActivity::waitingPermission);
    s.pendingApproval = approval(std::move(requestID));
    return s;
}

void mainBarrier(ControllerRig& rig) {
    bool reached = false;
    rig.main->post([&] { reached = true; });
    ASSERT_TRUE(rig.runUntil([&] { return reached; }));
}

}  // namespace

TEST(AppControllerSessions, AHookPostReachesSessionsWaitingSetAndTopicCatalog) {
    ControllerRig rig;
    auto& controller = rig.make();
    int attention = 0;
    controller.setOnAttentionChange([&] { ++attention; });
    controller.start();
    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    ASSERT_FALSE(token.empty());
    auto client = HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(postRequest("/h/" + token + "/PermissionRequest?wait=1",
                             R"({"session_id":"s-1","tool_name":"Bash","tool_input":{"command":"ls"}})"));
    ASSERT_TRUE(rig.runUntil([&] { return !controller.waitingIDs().empty(); }));
    ASSERT_EQ(controller.sessions().size(), 1u);
    const auto uid = controller.sessions().front().uid();
    EXPECT_EQ(controller.waitingIDs(), std::set<std::string>{uid});
    EXPECT_EQ(attention, 1);
    // The tracker's own catalog is the one published.
    EXPECT_EQ(controller.topicCatalog(), controller.tracker()->topicCatalog());
}

TEST(AppControllerSessions, TheSameWaitingSetTwiceCallsTheAttentionHandlerOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    int attention = 0;
    controller.setOnAttentionChange([&] { ++attention; });
    const std::vector<SessionSnapshot> sessions{waitingOn("a", 0, "r1"), session("b", 1, SessionActivity::thinking)};
    controller.handleSessions(sessions);
    controller.handleSessions(sessions);
    EXPECT_EQ(attention, 1);
    controller.handleSessions({session("a", 0), session("b", 1)});
    EXPECT_EQ(attention, 2);
    EXPECT_TRUE(controller.waitingIDs().empty());
}

TEST(AppControllerSessions, UpdatesDuringADemoSceneAreKeptAside) {
    ControllerRig rig;
    auto& controller = rig.make();
    int attention = 0;
    controller.setOnAttentionChange([&] { ++attention; });
    AppControllerTestAccess::setDemoScene(controller, "scene");
    controller.handleSessions({waitingOn("a", 0, "r1")});
    EXPECT_TRUE(controller.sessions().empty());
    EXPECT_TRUE(controller.waitingIDs().empty());
    EXPECT_EQ(attention, 0);
    ASSERT_TRUE(AppControllerTestAccess::realDemoSessions(controller).has_value());
    EXPECT_EQ(AppControllerTestAccess::realDemoSessions(controller)->size(), 1u);
}

TEST(AppControllerSessions, AHoldLastsOnlyWhileItsRequestIsStillShown) {
    struct Case {
        const char* name;
        std::vector<SessionSnapshot> next;
        bool kept;
    };
    const Case cases[] = {
        {"same request", {waitingOn("a", 0, "r1")}, true},
        {"answered elsewhere", {session("a", 0)}, false},
        {"a newer request", {waitingOn("a", 0, "r2")}, false},
        {"session gone", {}, false},
    };
    for (const auto& c : cases) {
        ControllerRig rig;
        auto& controller = rig.make();
        const auto first = waitingOn("a", 0, "r1");
        controller.handleSessions({first});
        controller.setPadMode(PadMode::focus(first.uid()));
        AppControllerTestAccess::holdAllow(controller, first.uid(), approval("r1"));
        controller.handleSessions(c.next);
        EXPECT_EQ(AppControllerTestAccess::allowHeld(controller), c.kept) << c.name;
    }
}

TEST(AppControllerSessions, ASendHoldEndsWhenTheQuestionLeaves) {
    ControllerRig rig;
    auto& controller = rig.make();
    auto asking = session("q", 0, SessionActivity::waitingQuestion);
    asking.pendingQuestion = PendingQuestionInfo{};
    asking.pendingQuestion->requestID = "ask-1";
    controller.handleSessions({asking});
    controller.setPadMode(PadMode::focus(asking.uid()));
    QuestionViewState held;
    held.uid = asking.uid();
    held.info = *asking.pendingQuestion;
    AppControllerTestAccess::holdSend(controller, held);
    controller.handleSessions({asking});
    EXPECT_TRUE(AppControllerTestAccess::sendHeld(controller));
    controller.handleSessions({session("q", 0)});
    EXPECT_FALSE(AppControllerTestAccess::sendHeld(controller));
}

TEST(AppControllerSessions, OnlyASubagentFocusIsReplannedWhenItsSubagentLeaves) {
    auto parent = session("p", 0, SessionActivity::thinking);
    SubagentSnapshot helper;
    helper.id = "helper";
    helper.parentUID = parent.uid();
    helper.name = "helper";
    helper.activity = SessionActivity::thinking;
    parent.subagents = {helper};
    const auto bare = session("p", 0, SessionActivity::thinking);

    const PadMode modes[] = {PadMode::grid(), PadMode::focus(parent.uid()), PadMode::subagents(parent.uid(), 0)};
    for (const auto& mode : modes) {
        ControllerRig rig;
        auto& controller = rig.make();
        controller.handleSessions({parent});
        controller.setPadMode(mode);
        controller.handleSessions({bare});
        EXPECT_EQ(controller.frameLoop()->padMode(), mode);
    }

    ControllerRig rig;
    auto& controller = rig.make();
    controller.handleSessions({parent});
    const auto focus = PadMode{PadMode::SubagentFocus{parent.uid(), helper.uid(), 0}};
    controller.setPadMode(focus);
    controller.handleSessions({parent});
    EXPECT_EQ(controller.frameLoop()->padMode(), focus);
    controller.handleSessions({bare});
    EXPECT_FALSE(std::holds_alternative<PadMode::SubagentFocus>(controller.frameLoop()->padMode().value));
    mainBarrier(rig);
}

TEST(AppControllerSessions, TheBackgroundSessionsQuestionIsAskedOnceAndItsAnswerTurnsThemOn) {
    ControllerRig rig;
    auto& controller = rig.make();
    // With nothing to show it on, the question is kept for a later run.
    controller.presentBackgroundSessionsPromptIfNeeded();
    EXPECT_EQ(rig.defaults->boolean("vazadar.app.backgroundSessionsPromptShown"), std::nullopt);
    std::vector<BackgroundSessionsPrompt> asked;
    std::function<void()> accept;
    controller.setBackgroundSessionsPresenter([&](const BackgroundSessionsPrompt& prompt, std::function<void()> yes) {
        asked.push_back(prompt);
        accept = std::move(yes);
    });
    controller.presentBackgroundSessionsPromptIfNeeded();
    controller.presentBackgroundSessionsPromptIfNeeded();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Show background sessions?");
    EXPECT_EQ(asked[0].acceptTitle, "Show Them");
    EXPECT_EQ(asked[0].declineTitle, "Not Now");
    EXPECT_EQ(rig.defaults->boolean("vazadar.app.backgroundSessionsPromptShown"), true);
    accept();
    EXPECT_EQ(rig.defaults->boolean(VazadarSettingsKey::showBackgroundSessions), true);
}

TEST(AppControllerPreferences, AnUnchangedSettingGivesTheFrameLoopNoNewTuning) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    controller.applyPreferences();
    const auto before = AppControllerTestAccess::tuningsApplied(controller);
    controller.applyPreferences();
    EXPECT_EQ(AppControllerTestAccess::tuningsApplied(controller), before);

    rig.defaults->set(VazadarSettingsKey::targetFPS, 12);
    ASSERT_TRUE(rig.runUntil([&] { return controller.frameLoop()->tuning().fps == 12; }));
    EXPECT_EQ(AppControllerTestAccess::tuningsApplied(controller), before + 1);
    controller.applyPreferences();
    EXPECT_EQ(AppControllerTestAccess::tuningsApplied(controller), before + 1);
}

TEST(AppControllerSessions, ASubagentPressOpensItsFocusOnlyFromTheSubagentsViewAndWhileItIsListed) {
    auto parent = session("p", 0, SessionActivity::thinking);
    SubagentSnapshot helper;
    helper.id = "helper";
    helper.parentUID = parent.uid();
    helper.name = "helper";
    helper.activity = SessionActivity::thinking;
    parent.subagents = {helper};
    struct Case {
        const char* name;
        PadMode from;
        std::string subagent;
        bool opens;
    };
    const Case cases[] = {
        {"from the subagents view", PadMode::subagents(parent.uid(), 0), helper.uid(), true},
        {"from the focus view", PadMode::focus(parent.uid()), helper.uid(), false},
        {"a subagent that ended", PadMode::subagents(parent.uid(), 0), parent.uid() + "/gone", false},
    };
    for (const auto& c : cases) {
        ControllerRig rig;
        auto& controller = rig.make();
        controller.handleSessions({parent});
        controller.setPadMode(c.from);
        controller.openSubagentFocus(c.subagent, 0);
        const auto want = c.opens ? PadMode{PadMode::SubagentFocus{parent.uid(), helper.uid(), 0}} : c.from;
        EXPECT_EQ(controller.padMode(), want) << c.name;
    }
}
