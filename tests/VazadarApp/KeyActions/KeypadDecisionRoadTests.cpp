// The main road on the keypad: a Claude Code request held by the hook server is decided by
// the simulated keypad's keys, and the agent's hook call gets the decision.
#include <gtest/gtest.h>

#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"

using namespace vazadar;
using namespace vazadar::testing;

TEST(KeypadDecisionRoad, HoldingKey8PastTheAllowHoldAllowsAndReleasingKey6Denies) {
    struct Case {
        const char* name;
        int key;
        const char* decision;
    };
    for (const auto& c : {Case{"allow", 8, "allow"}, Case{"deny", 6, "deny"}}) {
        SCOPED_TRACE(c.name);
        KeyActionRig rig;
        auto& controller = rig.start();
        auto hook = rig.hold(bashRequest(std::string("road-") + c.name));
        const auto session = rig.waiting(std::string("road-") + c.name, SessionActivity::waitingPermission);
        ASSERT_TRUE(session.has_value());
        ASSERT_TRUE(rig.focus(*session));
        EXPECT_TRUE(controller.canAllowFocusedRequest());
        EXPECT_TRUE(controller.canDenyFocusedRequest());

        rig.press({c.key});
        EXPECT_EQ(AppControllerTestAccess::allowHeld(controller), c.key == 8);
        EXPECT_EQ(AppControllerTestAccess::denyArmed(controller), c.key == 6);
        rig.timers->advance(pastHold);
        rig.release();
        ASSERT_TRUE(rig.answered(*hook));
        EXPECT_EQ(hook->decision(), c.decision);
        EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));
    }
}

TEST(KeypadDecisionRoad, Key8ReleasedBeforeTheHoldCompletesDecidesNothing) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("short-hold"));
    const auto session = rig.waiting("short-hold", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));

    rig.press({8});
    rig.timers->advance(KeyInputHandler::holdSeconds - 0.1);
    rig.release();
    rig.timers->advance(1);
    EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));
    EXPECT_EQ(controller.padMode(), PadMode::focus(session->uid()));

    // The request still waits: the deny that follows is what the agent receives.
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "deny");
}

TEST(KeypadDecisionRoad, ARequestReplacedWhileKey8IsHeldIsNotDecided) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto first = rig.hold(bashRequest("swap", "ls /first"));
    const auto session = rig.waiting("swap", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));
    rig.press({8});
    ASSERT_TRUE(AppControllerTestAccess::allowHeld(controller));

    auto second = rig.hold(bashRequest("swap", "ls /second"));
    ASSERT_TRUE(rig.rig.runUntil([&] {
        const auto focused = controller.focusedSession();
        return focused && focused->pendingApproval &&
               focused->pendingApproval->requestID != session->pendingApproval->requestID;
    }));
    rig.timers->advance(pastHold);
    rig.release();
    EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));

    // Neither request was allowed: the second one is still there to be denied.
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*second));
    EXPECT_EQ(second->decision(), "deny");
    if (rig.answered(*first)) {
        EXPECT_NE(first->decision(), "allow");
    }
}

TEST(KeypadDecisionRoad, CompletionDropsAHoldArmedOnARequestThePadNoLongerShows) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("changed"));
    const auto session = rig.waiting("changed", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));

    // Same request id, another field: not the request the pad shows.
    auto armed = *session->pendingApproval;
    armed.commandSummary += " (edited)";
    AppControllerTestAccess::holdAllow(controller, session->uid(), armed);
    AppControllerTestAccess::completeAllowHold(controller);
    EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));

    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "deny");
}

TEST(KeypadDecisionRoad, AFeedbackThenTheGridOnceTheDecisionIsDelivered) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("feedback"));
    const auto session = rig.waiting("feedback", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    // One second of feedback on the key, then the focus view resets to the grid.
    EXPECT_TRUE(rig.rig.runUntil([&] { return controller.padMode() == PadMode::grid(); }));
}

TEST(KeypadDecisionRoad, AQuestionIsAnsweredByAPickAndTheSendHold) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(questionRequest("ask"), "&kind=question");
    const auto session = rig.waiting("ask", SessionActivity::waitingQuestion);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));
    ASSERT_TRUE(controller.showsQuestion());
    EXPECT_FALSE(controller.canSendQuestion());

    // Picks count once the keypad is proven to show the question and 0.3 s have passed.
    ASSERT_TRUE(rig.rig.runUntil([&] {
        const auto ready = controller.questionPickAllowedAt();
        return ready && Date::now() >= *ready;
    }));
    rig.press({1});
    rig.release();
    ASSERT_TRUE(rig.rig.runUntil([&] { return controller.canSendQuestion(); }));
    EXPECT_EQ(controller.currentQuestionView()->picks, (std::vector<std::vector<int64_t>>{{1}}));

    rig.press({8});
    EXPECT_TRUE(AppControllerTestAccess::sendHeld(controller));
    rig.timers->advance(pastHold);
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "allow");
    EXPECT_NE(hook->body().find("Blue"), std::string::npos) << hook->body();
    ASSERT_TRUE(controller.questionPickers().contains(session->uid()));
    EXPECT_EQ(controller.questionPickers().at(session->uid()).state.feedback, QuestionSendMode::sent);
}

TEST(KeypadDecisionRoad, TheDisplayAwayRefusesTheKeysAndNamesTheReason) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("away"));
    const auto session = rig.waiting("away", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(rig.focus(*session));
    controller.handleDisplayAwayChange(DisplayAway::locked, true, "locked");
    EXPECT_FALSE(controller.canAllowFocusedRequest());
    EXPECT_FALSE(controller.canDenyFocusedRequest());
    rig.press({8});
    EXPECT_FALSE(AppControllerTestAccess::allowHeld(controller));
    rig.timers->advance(pastHold);
    rig.release();

    // Releasing key 8 without an allow left the focus view.
    EXPECT_EQ(controller.padMode(), PadMode::grid());
    controller.handleDisplayAwayChange(DisplayAway::locked, false, "unlocked");
    ASSERT_TRUE(rig.focus(*session));
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "deny");
}
