// A demo scene's states on the pad: newest first, the automation's focus, and nothing of a
// scene ever reaching an agent.
#include <gtest/gtest.h>

#include "VazadarContracts/Services/Inert/InertDemoScenePlayer.hpp"
#include "tests/VazadarApp/KeyActions/KeyActionRig.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

DemoSceneState sceneState(int64_t revision, std::vector<SessionSnapshot> sessions, PadMode mode = PadMode::grid()) {
    DemoSceneState state;
    state.sessions = std::move(sessions);
    state.mode = std::move(mode);
    state.revision = revision;
    return state;
}

}  // namespace

TEST(DemoHookup, OnlyTheNewestStateOfTheCurrentPlayerIsApplied) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto player = std::make_shared<InertDemoScenePlayer>();
    auto stranger = std::make_shared<InertDemoScenePlayer>();
    AppControllerTestAccess::setDemoPlayer(controller, player);
    const auto a = session("a", 0, SessionActivity::waitingPermission);
    const auto b = session("b", 1);

    // Outside a scene nothing is applied.
    controller.deliverDemoState(sceneState(1, {a}), player.get());
    EXPECT_TRUE(controller.sessions().empty());

    AppControllerTestAccess::setDemoScene(controller, "hero-motion");
    controller.deliverDemoState(sceneState(5, {a, b}, PadMode::focus(a.uid())), player.get());
    controller.deliverDemoState(sceneState(4, {b}), player.get());
    controller.deliverDemoState(sceneState(9, {b}), stranger.get());
    EXPECT_EQ(controller.sessions(), (std::vector<SessionSnapshot>{a, b}));
    EXPECT_EQ(controller.padMode(), PadMode::focus(a.uid()));
    EXPECT_EQ(controller.waitingIDs(), (std::set<std::string>{a.uid()}));
}

TEST(DemoHookup, TheFocusKeySteersTheSceneAndItsRemovalReturnsToTheScenesOwnMode) {
    KeyActionRig rig;
    auto& controller = rig.start();
    const std::vector<SessionSnapshot> sessions{session("a", 0), session("b", 1), session("c", 2)};

    // Without a scene the value is only remembered.
    rig.rig.defaults->set("vazadar.app.demoFocus", "2");
    controller.applyDemoAutomation();
    AppControllerTestAccess::setDemoScene(controller, "hero-motion");
    controller.applyDemoState(sceneState(1, sessions));
    EXPECT_EQ(controller.padMode(), PadMode::grid());

    struct Step {
        std::optional<std::string> focus;
        PadMode mode;
    };
    int64_t revision = 2;
    for (const auto& step : {Step{"grid", PadMode::grid()}, Step{"1", PadMode::focus(sessions[1].uid())},
                             Step{"c", PadMode::focus(sessions[2].uid())},
                             Step{std::nullopt, PadMode::focus(sessions[0].uid())}}) {
        SCOPED_TRACE(step.focus.value_or("(removed)"));
        if (step.focus) rig.rig.defaults->set("vazadar.app.demoFocus", *step.focus);
        else rig.rig.defaults->remove("vazadar.app.demoFocus");
        controller.applyDemoAutomation();
        controller.applyDemoState(sceneState(revision++, sessions, PadMode::focus(sessions[0].uid())));
        EXPECT_EQ(controller.padMode(), step.mode);
    }
}

TEST(DemoHookup, InADemoSceneNoDecisionOrTapReachesAnAgent) {
    KeyActionRig rig;
    auto& controller = rig.start();
    auto hook = rig.hold(bashRequest("demo"));
    const auto real = rig.waiting("demo", SessionActivity::waitingPermission);
    ASSERT_TRUE(real.has_value());
    ASSERT_TRUE(rig.focus(*real));

    AppControllerTestAccess::setDemoScene(controller, "hero-motion");
    controller.applyDemoState(sceneState(1, {*real}, PadMode::focus(real->uid())));
    PanePresentedApproval shown{real->uid(), *real->pendingApproval};
    EXPECT_TRUE(controller.handlePaneDecision(PaneFocusRole::deny, shown, shown, std::nullopt));
    controller.dispatchApprovalDecision(*real->pendingApproval, real->uid(), true);
    EXPECT_FALSE(controller.decideOnScreen(*real, true));
    controller.handleTap(real, 0);
    rig.rig.main->runPending();

    // Back from the scene the request still waits for the keypad.
    AppControllerTestAccess::setDemoScene(controller, std::nullopt);
    ASSERT_TRUE(rig.rig.runUntil([&] { return !controller.sessions().empty(); }));
    controller.handleSessions(controller.tracker()->sessions());
    controller.cancelKeyInteractions();
    ASSERT_TRUE(rig.focus(*real));
    rig.press({8});
    rig.timers->advance(pastHold);
    rig.release();
    ASSERT_TRUE(rig.answered(*hook));
    EXPECT_EQ(hook->decision(), "allow");
}
