#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// Sends one control command with curl over the hook socket while the main queue runs.
std::string control(ControllerRig& rig, const std::string& socket, const std::string& token, const std::string& command) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread client([&] {
        const auto line = "curl -s -m " + std::to_string(static_cast<int>(defaultWaitLimit)) + " --unix-socket '" + socket +
                          "' http://localhost/c/" + token + "/" + command;
        if (FILE* pipe = ::popen(line.c_str(), "r")) {
            char buffer[512];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            ::pclose(pipe);
        }
        done = true;
        // The main queue sleeps until an event: this is the one that ends its wait.
        rig.main->post([] {});
    });
    rig.runUntil([&] { return done.load(); });
    client.join();
    return out;
}

}  // namespace

TEST(AppControllerControlRoute, OnOffToggleAndStatusOverTheSocket) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto socket = controller.hookSocketPath();
    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    ASSERT_FALSE(token.empty());

    // The frame rate depends on how many frames the loop has pushed so far; the rest is fixed.
    const auto status = JSONValue::decode(control(rig, socket, token, "status"));
    ASSERT_TRUE(status);
    auto fields = *status->objectValue();
    ASSERT_TRUE(fields.contains("fps") && fields.at("fps").numberValue());
    EXPECT_GE(*fields.at("fps").numberValue(), 0.0);
    fields.erase("fps");
    EXPECT_EQ(JSONValue(fields),
              JSONValue(JSONValue::Object{{"owner", "vazadar"}, {"state", "seized"}, {"sessions", 0}, {"waiting", 0}}));
    EXPECT_TRUE(controller.wantsTakeover());

    const auto off = control(rig, socket, token, "off");
    EXPECT_TRUE(off.starts_with(R"({"owner":"options+",)")) << off;
    ASSERT_TRUE(rig.released());

    control(rig, socket, token, "toggle");
    EXPECT_TRUE(controller.wantsTakeover());
    ASSERT_TRUE(rig.seized());
    control(rig, socket, token, "toggle");
    EXPECT_FALSE(controller.wantsTakeover());
    ASSERT_TRUE(rig.released());

    const auto on = control(rig, socket, token, "on");
    EXPECT_TRUE(on.starts_with(R"({"owner":"vazadar",)")) << on;
    ASSERT_TRUE(rig.seized());
}

TEST(AppControllerControlRoute, ARequestAfterTheControllerIsGoneIsTurnedAway) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    const auto socket = controller.hookSocketPath();
    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    ASSERT_FALSE(token.empty());
    auto tracker = controller.tracker();
    rig.controller.reset();
    EXPECT_EQ(control(rig, socket, token, "status"), R"({"error":"not ready"})");
    tracker->stop();
}

TEST(AppControllerControlRoute, ToggleReleasesOnlyAWantedHeldKeypad) {
    ControllerRig rig(ControllerRigOptions{.autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    EXPECT_FALSE(controller.wantsTakeover());
    controller.toggleTakeover();
    EXPECT_TRUE(controller.wantsTakeover());
    ASSERT_TRUE(rig.seized());
    controller.toggleTakeover();
    EXPECT_FALSE(controller.wantsTakeover());
}

TEST(AppControllerLoopControls, PreviewClientsNeverCountBelowZero) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.setPreviewClient(true);
    controller.setPreviewClient(false);
    controller.setPreviewClient(false);
    EXPECT_EQ(controller.previewClients(), 0);
    controller.setPreviewClient(true);
    EXPECT_EQ(controller.previewClients(), 1);
}

TEST(AppControllerLoopControls, BrightnessIsClampedAndSentOnlyWhenItChanged) {
    struct Case {
        double stored;
        double sent;
    };
    const Case cases[] = {{1.7, 1.0}, {0.0, 0.3}, {0.55, 0.55}};
    for (const auto& c : cases) {
        ControllerRig rig;
        rig.defaults->set(VazadarSettingsKey::brightness, c.stored);
        auto& controller = rig.make();
        controller.applyBrightness(false);
        EXPECT_EQ(AppControllerTestAccess::appliedBrightness(controller), c.sent) << c.stored;
        const auto sent = rig.device->brightnessCalls.load();
        controller.applyBrightness(false);
        EXPECT_EQ(rig.device->brightnessCalls.load(), sent) << c.stored;
        controller.applyBrightness(true);
        EXPECT_EQ(rig.device->brightnessCalls.load(), sent + 1) << c.stored;
    }
}
