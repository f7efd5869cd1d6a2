#include <gtest/gtest.h>

#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/HookSocketClient.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

void postPrompt(const std::string& socket, const std::string& token, const std::string& sessionID) {
    auto client = HookSocketClient::unixSocket(socket);
    client.write(postRequest("/h/" + token + "/UserPromptSubmit",
                             R"({"session_id":")" + sessionID + R"(","prompt":"hello"})"));
    ASSERT_TRUE(client.readToEnd().has_value());
}

}  // namespace

TEST(AppControllerKeyInput, SimulatedKeysPageOpenTopicsAndFocusASession) {
    ControllerRig rig;
    ASSERT_TRUE(TopicPreferences(TopicGrouping::agent, TopicOrderPolicy::fixed, "all").save(*rig.defaults));
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    for (int i = 0; i < 9; ++i) postPrompt(controller.hookSocketPath(), token, "keys-" + std::to_string(i));
    ASSERT_TRUE(rig.runUntil([&] { return controller.sessions().size() == 9; }));
    ASSERT_TRUE(rig.runUntil([&] { return controller.plan().pageCount == 2; }));
    auto& sim = *rig.sim->sim;

    sim.pressPages({PageButton::right});
    sim.pressPages({});
    ASSERT_TRUE(rig.runUntil([&] { return controller.frameLoop()->plan().page == 1; }));
    sim.pressPages({PageButton::left});
    sim.pressPages({});
    ASSERT_TRUE(rig.runUntil([&] { return controller.frameLoop()->plan().page == 0; }));

    // Holding the hub key opens the topics; key 8 of the picker closes them again.
    sim.pressKeys({8});
    ASSERT_TRUE(rig.runUntil([&] { return controller.isTopicPickerOpen(); }));
    sim.pressKeys({});
    sim.pressKeys({8});
    sim.pressKeys({});
    ASSERT_TRUE(rig.runUntil([&] { return !controller.isTopicPickerOpen(); }));

    const auto first = controller.session(0);
    ASSERT_TRUE(first.has_value());
    sim.pressKeys({0});
    ASSERT_TRUE(rig.runUntil([&] { return controller.isFocusMode(); }));
    sim.pressKeys({});
    EXPECT_EQ(controller.padMode(), PadMode::focus(first->uid()));
    EXPECT_EQ(controller.focusedSession()->uid(), first->uid());
}

TEST(AppControllerKeyInput, IdleFactsSeeHeldKeysOpenViewsAndWaitingSessions) {
    // The waiting session is the test's own: no frame may plan from the tracker's.
    ControllerRig rig(ControllerRigOptions{.framesHeld = true});
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    auto facts = controller.updateIdleFacts();
    EXPECT_FALSE(facts.pendingInteraction);
    EXPECT_FALSE(facts.keyHeld);
    EXPECT_FALSE(facts.focusViewOpen);
    EXPECT_FALSE(facts.midHandover);
    EXPECT_GE(facts.keypadIdleSec, 0);

    rig.sim->sim->pressPages({PageButton::left});
    ASSERT_TRUE(rig.runUntil([&] { return controller.updateIdleFacts().keyHeld; }));
    rig.sim->sim->pressPages({});
    ASSERT_TRUE(rig.runUntil([&] { return !controller.updateIdleFacts().keyHeld; }));

    auto waiting = SessionSnapshot{};
    waiting.id = "idle-1";
    waiting.activity = SessionActivity::waitingQuestion;
    controller.handleSessions({waiting});
    controller.setPadMode(PadMode::focus(waiting.uid()));
    facts = controller.updateIdleFacts();
    EXPECT_TRUE(facts.pendingInteraction);
    EXPECT_TRUE(facts.focusViewOpen);
}

TEST(AppControllerKeyInput, TheLoopsLayoutAndPreviewsArePublished) {
    ControllerRig rig;
    auto& controller = rig.make();
    const auto showsSession = [&] {
        for (const auto& key : controller.keypadSnapshot().layout.keys)
            if (const auto* s = std::get_if<KeyContent::Session>(&key.value); s && s->session.id == "shown-1") return true;
        return false;
    };
    EXPECT_FALSE(showsSession());
    EXPECT_EQ(controller.keypadSnapshot().layout.mode, PadMode::grid());
    EXPECT_EQ(controller.preview(), nullptr);
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    postPrompt(controller.hookSocketPath(), token, "shown-1");
    ASSERT_TRUE(rig.runUntil(showsSession));

    // A preview client asks the loop for pictures of the whole pad.
    controller.setPreviewClient(true);
    ASSERT_TRUE(rig.runUntil([&] { return controller.preview() != nullptr; }));
    controller.setPreviewClient(false);
}
