#include "Vazadar/VazadarApp/Popover/PopoverRoot.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Popover/RequestDetailPanelState.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/HookSocketClient.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

const std::string permissionBody =
    R"({"session_id":"pop-1","tool_name":"Bash","tool_input":{"command":"ls -la /tmp","description":"List"}})";

std::optional<SessionSnapshot> waitingKey(const PopoverModel& model) {
    for (const auto& key : model.effectivePlan().layout.keys) {
        if (const auto* s = key.as<KeyContent::Session>(); s && s->session.activity == SessionActivity::waitingPermission)
            return s->session;
    }
    return std::nullopt;
}

}  // namespace

// A request held on the real hook server shows in the popover model as a waiting key, and the
// popover's allow answers the held call.
TEST(PopoverRoot, HeldPermissionRequestShowsAsAWaitingKeyAndAllowAnswersIt) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto hookToken = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    auto client = HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(postRequest("/h/" + hookToken + "/PermissionRequest?wait=1", permissionBody));

    const PopoverNeighbours neighbours;
    std::optional<SessionSnapshot> shown;
    ASSERT_TRUE(rig.runUntil([&] {
        shown = waitingKey(PopoverRoot::model(controller, neighbours));
        return shown.has_value();
    }));
    const auto model = PopoverRoot::model(controller, neighbours);
    EXPECT_TRUE(model.link.is<KeypadLink::InControl>());
    EXPECT_TRUE(model.hookLine.starts_with("Listening  ·  "));

    const auto actions = PopoverRoot::actions(rig.controller, PopoverShellHooks{});
    EXPECT_TRUE(actions.decide(*shown, true));
    const auto response = client.readResponse();
    ASSERT_TRUE(response);
    EXPECT_NE(bodyOf(*response).find("allow"), std::string::npos) << *response;
    controller.shutdown();
}

// The request panel opened on the held request answers it: Allow goes to the held call, and
// the panel's status follows the delivery.
TEST(PopoverRoot, RequestPanelAllowAnswersTheHeldCall) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto hookToken = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    auto client = HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(postRequest("/h/" + hookToken + "/PermissionRequest?wait=1", permissionBody));

    const PopoverNeighbours neighbours;
    std::optional<SessionSnapshot> shown;
    ASSERT_TRUE(rig.runUntil([&] {
        shown = waitingKey(PopoverRoot::model(controller, neighbours));
        return shown.has_value();
    }));
    const auto model = PopoverRoot::model(controller, neighbours);
    RequestDetailPanelState panel(*shown);
    EXPECT_NE(panel.model().requestText().find("ls -la /tmp"), std::string::npos) << panel.model().requestText();
    EXPECT_TRUE(panel.answerable(shown, model.approvalAgents.contains(shown->agent), Date::now()));

    panel.decide(true, PopoverRoot::actions(rig.controller, PopoverShellHooks{}));
    const auto response = client.readResponse();
    ASSERT_TRUE(response);
    EXPECT_NE(bodyOf(*response).find("allow"), std::string::npos) << *response;
    ASSERT_TRUE(rig.runUntil([&] { return panel.result() != "Sending…"; }));
    EXPECT_EQ(panel.result(), "Allowed");
    controller.shutdown();
}
