// Phone presses and pane decisions reach the agent only for the request the phone or pane
// was shown, through the real controller, tracker and hook server.
#include <gtest/gtest.h>

#include "VazadarContracts/Services/Inert/InertPhonePadService.hpp"
#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

PadInputTicket ticketFor(std::optional<std::string> map) {
    PadInputTicket ticket;
    if (map) ticket.presentation = PadPresentationLease{*map, Date::now()};
    return ticket;
}

// A phone key going down and up, each handed over the way the service hands them.
void phonePress(KeyActionRig& rig, int64_t key, const PadInputTicket& ticket) {
    auto& controller = rig.controller();
    controller.receivePhoneInput("conn-1", key, true, ticket);
    controller.receivePhoneInput("conn-1", key, false, ticket);
    rig.rig.main->runPending();
    rig.rig.main->runPending();
}

struct Focused {
    std::unique_ptr<HeldHook> hook;
    SessionSnapshot session;
};

Focused focusedRequest(KeyActionRig& rig, const std::string& id, const std::string& command = "ls") {
    Focused out;
    out.hook = rig.hold(bashRequest(id, command));
    auto session = rig.waiting(id, SessionActivity::waitingPermission);
    EXPECT_TRUE(session.has_value());
    if (session) out.session = *session;
    EXPECT_TRUE(session && rig.focus(*session));
    return out;
}

}  // namespace

TEST(PhonePadInput, APhoneDenyActsOnlyOnTheRequestThePhoneWasShown) {
    enum class Lease { current, beforeSwap, withdrawn, none, invalidTicket };
    struct Case {
        const char* name;
        Lease lease;
        bool decides;
    };
    for (const auto& c : {Case{"the current presentation", Lease::current, true},
                          Case{"a request swapped between render and press", Lease::beforeSwap, false},
                          Case{"a withdrawn lease", Lease::withdrawn, false},
                          Case{"no lease", Lease::none, false},
                          Case{"a cancelled ticket", Lease::invalidTicket, false}}) {
        SCOPED_TRACE(c.name);
        KeyActionRig rig;
        rig.rig.defaults->set(AppPrefs::phonePadEnabledKey, true);
        auto& controller = rig.start();
        auto first = focusedRequest(rig, "phone", "ls /first");
        auto map = controller.currentPresentationIdentity();
        std::unique_ptr<HeldHook> second;
        if (c.lease == Lease::beforeSwap) {
            second = rig.hold(bashRequest("phone", "ls /second"));
            ASSERT_TRUE(rig.rig.runUntil([&] {
                const auto focused = controller.focusedSession();
                return focused && focused->pendingApproval &&
                       focused->pendingApproval->requestID != first.session.pendingApproval->requestID;
            }));
            EXPECT_NE(controller.currentPresentationIdentity(), map);
        }
        auto ticket = ticketFor(c.lease == Lease::none ? std::nullopt : std::optional<std::string>(map));
        if (c.lease == Lease::withdrawn) ticket.presentation->valid->store(false);
        if (c.lease == Lease::invalidTicket) ticket.valid->store(false);
        phonePress(rig, 6, ticket);

        auto& pending = second ? *second : *first.hook;
        if (c.decides) {
            ASSERT_TRUE(rig.answered(pending));
            EXPECT_EQ(pending.decision(), "deny");
            continue;
        }
        // Still pending: the keypad's allow that follows is what the agent gets.
        if (controller.padMode() != PadMode::focus(first.session.uid())) {
            ASSERT_TRUE(rig.focus(first.session));
        }
        rig.press({8});
        rig.timers->advance(pastHold);
        rig.release();
        ASSERT_TRUE(rig.answered(pending));
        EXPECT_EQ(pending.decision(), "allow");
    }
}

TEST(PhonePadInput, APhoneAllowHoldCompletesOnlyWhileItsPresentationIsCurrent) {
    KeyActionRig rig;
    rig.rig.defaults->set(AppPrefs::phonePadEnabledKey, true);
    auto& controller = rig.start();
    auto request = focusedRequest(rig, "phone-allow");
    const auto ticket = ticketFor(controller.currentPresentationIdentity());
    controller.receivePhoneInput("conn-1", 8, true, ticket);
    rig.rig.main->runPending();
    EXPECT_TRUE(AppControllerTestAccess::allowHeld(controller));
    rig.timers->advance(pastHold);
    controller.receivePhoneInput("conn-1", 8, false, ticket);
    ASSERT_TRUE(rig.answered(*request.hook));
    EXPECT_EQ(request.hook->decision(), "allow");
}

TEST(PhonePadInput, PhoneInputIsRefusedWhileAKeypadKeyIsHeldOrThePhonePadIsOff) {
    struct Case {
        const char* name;
        bool enabled;
        bool keypadKeyHeld;
    };
    for (const auto& c : {Case{"phone pad off", false, false}, Case{"keypad key held", true, true}}) {
        SCOPED_TRACE(c.name);
        KeyActionRig rig;
        rig.rig.defaults->set(AppPrefs::phonePadEnabledKey, c.enabled);
        auto& controller = rig.start();
        auto request = focusedRequest(rig, "refused");
        if (c.keypadKeyHeld) AppControllerTestAccess::setHardwareContacts(controller, {"k2"});
        EXPECT_FALSE(controller.phoneInputAllowed());
        EXPECT_FALSE(controller.canDecideFromPhone(false));
        ::testing::internal::CaptureStderr();
        phonePress(rig, 6, ticketFor(controller.currentPresentationIdentity()));
        const auto log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("phone press 6 dropped: active=") + (c.enabled ? "true" : "false")),
                  std::string::npos)
            << log;
        AppControllerTestAccess::setHardwareContacts(controller, {});
        rig.press({8});
        rig.timers->advance(pastHold);
        rig.release();
        ASSERT_TRUE(rig.answered(*request.hook));
        EXPECT_EQ(request.hook->decision(), "allow");
    }
}

TEST(PhonePadInput, APressOnAStalePresentationIsLoggedOnceAndTheHandlerIsReset) {
    KeyActionRig rig;
    rig.rig.defaults->set(AppPrefs::phonePadEnabledKey, true);
    auto& controller = rig.start();
    auto request = focusedRequest(rig, "stale");
    ::testing::internal::CaptureStderr();
    phonePress(rig, 3, ticketFor("an older layout"));
    const auto log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("phone press 3 dropped: presentation mismatch"), std::string::npos) << log;
    // The key up that follows is dropped without a line of its own.
    EXPECT_EQ(log.find("phone press 3 dropped", log.find("mismatch")), std::string::npos);
    EXPECT_EQ(controller.activePhoneConnectionID(), std::optional<std::string>("conn-1"));
    controller.cancelPhoneInput("conn-1");
    EXPECT_EQ(controller.activePhoneConnectionID(), std::nullopt);
    rig.press({6});
    rig.release();
    ASSERT_TRUE(rig.answered(*request.hook));
}

TEST(PaneDecisions, APaneActsOnlyOnTheRequestItShowed) {
    struct Case {
        const char* name;
        PaneFocusRole role;
        bool previousRequest;
        bool otherSession;
        bool result;
        const char* decision;
    };
    for (const auto& c : {Case{"deny of the shown request", PaneFocusRole::deny, false, false, true, "deny"},
                          Case{"allow of the shown request", PaneFocusRole::allow, false, false, true, "allow"},
                          Case{"deny naming the previous request", PaneFocusRole::deny, true, false, false, nullptr},
                          Case{"allow naming another session", PaneFocusRole::allow, false, true, false, nullptr},
                          Case{"send without a question", PaneFocusRole::send, false, false, false, nullptr}}) {
        SCOPED_TRACE(c.name);
        KeyActionRig rig;
        auto& controller = rig.start();
        auto request = focusedRequest(rig, "pane");
        PanePresentedApproval shown{request.session.uid(), *request.session.pendingApproval};
        if (c.previousRequest) shown.request.requestID += "-previous";
        if (c.otherSession) shown.sessionUID = "claude-code/local/other";
        const bool result =
            controller.handlePaneDecision(c.role, shown, shown, PanePresentedQuestion{shown.sessionUID, "q"});
        EXPECT_EQ(result, c.result);
        if (!c.decision) {
            // Nothing was handed on: the keypad's deny is what the agent gets.
            rig.press({6});
            rig.release();
        }
        ASSERT_TRUE(rig.answered(*request.hook));
        EXPECT_EQ(request.hook->decision(), c.decision ? c.decision : "deny");
    }
}

TEST(OnScreenAnswers, InvalidAnswersAreRefusedBeforeTheTrackerIsAsked) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(questionRequest("screen"), "&kind=question");
    const auto session = rig.waiting("screen", SessionActivity::waitingQuestion);
    ASSERT_TRUE(session.has_value());
    for (const auto& answers : {SessionTrackerExtras::Answers{}, SessionTrackerExtras::Answers{{}},
                                SessionTrackerExtras::Answers{{0, 1}}, SessionTrackerExtras::Answers{{2}}}) {
        EXPECT_FALSE(controller.answerOnScreen(*session, answers));
    }
    EXPECT_TRUE(controller.answerOnScreen(*session, {{0}}));
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_NE(hook->body().find("Red"), std::string::npos) << hook->body();
}

TEST(OnScreenAnswers, ADecisionFromThePanelReachesTheAgentOnlyWhileTheRequestIsLive) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("panel"));
    const auto session = rig.waiting("panel", SessionActivity::waitingPermission);
    ASSERT_TRUE(session.has_value());
    auto stale = *session;
    stale.pendingApproval->requestID = "gone";
    std::optional<ApprovalDecisionOutcome> refused;
    EXPECT_FALSE(controller.decideOnScreen(stale, true, [&](ApprovalDecisionOutcome o) { refused = o; }));
    EXPECT_EQ(refused, ApprovalDecisionOutcome::unknownRequest);

    std::optional<ApprovalDecisionOutcome> outcome;
    EXPECT_TRUE(controller.decideOnScreen(*session, true, [&](ApprovalDecisionOutcome o) { outcome = o; }));
    ASSERT_TRUE(rig.rig.runUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome, ApprovalDecisionOutcome::delivered);
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "allow");
}
