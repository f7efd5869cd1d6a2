#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/URLCommandHandler.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

// What the URL commands asked of the user interface, in order.
class RecordingSurfaces final : public ShellSurfaces {
public:
    void showPopover() override { calls.push_back("popover"); }
    void toggleKeypadOverlay() override { calls.push_back("overlay"); }
    void openSettings(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                      std::optional<DeviceFocus> device) override {
        std::string call = "settings:" + (tab ? std::string(toString(*tab)) : "-");
        if (agent) call += ":" + agent->rawValue;
        if (device) call += ":" + std::string(toString(*device));
        calls.push_back(call);
    }
    void showOnboarding() override { calls.push_back("onboarding"); }
    void activate() override { calls.push_back("activate"); }
    void refresh() override {}

    std::vector<std::string> calls;
};

struct HandlerRig {
    explicit HandlerRig(ControllerRigOptions options = {}) : rig(std::move(options)) {
        rig.make();
        handler = std::make_unique<URLCommandHandler>(rig.controller, [this] { return &surfaces; });
        // The controller's settings requests reach the same surfaces, as in the application.
        rig.controller->setSettingsOpener([this](auto tab, auto agent, auto device) {
            surfaces.openSettings(tab, std::move(agent), device);
        });
    }
    ControllerRig rig;
    RecordingSurfaces surfaces;
    std::unique_ptr<URLCommandHandler> handler;
};

}  // namespace

TEST(URLCommandHandler, CommandsThatOnlyOpenSurfaces) {
    HandlerRig h(ControllerRigOptions{.autoTakeOver = false});
    struct SurfaceCase {
        std::string url;
        bool handled;
        std::vector<std::string> calls;
    };
    const std::vector<SurfaceCase> cases = {
        {"vazadar://settings", true, {"settings:-"}},
        {"vazadar://settings/check-setup", true, {"settings:Check setup"}},
        {"VAZADAR://Settings/Keypad", true, {"settings:Keypad:keypad"}},
        {"vazadar:settings/phone", true, {"settings:Account"}},
        {"vazadar://settings/sync", false, {}},
        {"vazadar://menu", true, {"popover"}},
        {"vazadar://overlay", true, {"overlay"}},
        {"vazadar://update", true, {}},
        {"vazadar://unknown", false, {}},
        {"https://example.com/on", false, {}},
        {"vazadar:", false, {}},
    };
    for (const auto& c : cases) {
        h.surfaces.calls.clear();
        EXPECT_EQ(h.handler->handle(c.url), c.handled) << c.url;
        EXPECT_EQ(h.surfaces.calls, c.calls) << c.url;
    }
    EXPECT_FALSE(h.rig.controller->wantsTakeover()) << "none of them touched the keypad";
}

TEST(URLCommandHandler, ThePhoneCardOpensOnTheKeypadPageWhereTheAccountServiceIsOffered) {
    HandlerRig h(ControllerRigOptions{.autoTakeOver = false, .requiresAccount = true});
    EXPECT_TRUE(h.handler->handle("vazadar://settings/phone"));
    EXPECT_EQ(h.surfaces.calls, (std::vector<std::string>{"settings:Keypad:phone"}));
}

TEST(URLCommandHandler, OnTakesOverAndShowsThePopoverOnlyWhenTheKeypadShowsNothingNew) {
    HandlerRig h(ControllerRigOptions{.autoTakeOver = false});
    h.rig.controller->start();
    ASSERT_TRUE(h.rig.released());

    EXPECT_TRUE(h.handler->handle("vazadar://on"));
    EXPECT_TRUE(h.surfaces.calls.empty()) << "a released keypad shows the takeover itself";
    ASSERT_TRUE(h.rig.seized());

    EXPECT_TRUE(h.handler->handle("vazadar://on"));
    EXPECT_EQ(h.surfaces.calls, (std::vector<std::string>{"activate", "popover"}));

    h.surfaces.calls.clear();
    EXPECT_TRUE(h.handler->handle("vazadar://toggle"));
    ASSERT_TRUE(h.rig.released());
    EXPECT_TRUE(h.handler->handle("vazadar://toggle"));
    ASSERT_TRUE(h.rig.seized());
    EXPECT_TRUE(h.handler->handle("vazadar://off"));
    ASSERT_TRUE(h.rig.released());
    EXPECT_FALSE(h.rig.controller->wantsTakeover());
    EXPECT_TRUE(h.surfaces.calls.empty());
}

TEST(URLCommandHandler, OnBeforeOnboardingOpensTheWelcomeWindow) {
    HandlerRig h(ControllerRigOptions{.onboarded = false, .autoTakeOver = false});
    h.rig.controller->start();
    EXPECT_TRUE(h.handler->handle("vazadar://on"));
    EXPECT_EQ(h.surfaces.calls, (std::vector<std::string>{"activate", "onboarding"}));
    EXPECT_TRUE(h.rig.controller->wantsTakeover());
}

TEST(URLCommandHandler, SnapshotGoesToTheGivenFolder) {
    HandlerRig h;
    h.rig.controller->start();
    ASSERT_TRUE(h.rig.seized());
    TempFolder folder("snap");
    EXPECT_TRUE(h.handler->handle("vazadar://snapshot", folder.path()));
    EXPECT_FALSE(std::filesystem::is_empty(folder.path()));
}

TEST(URLCommandHandler, KeypadUsableUnlessAnErrorHidesTheIdentity) {
    EXPECT_TRUE(URLCommandHandler::keypadUsable(TakeoverState::released(), TakeoverState::released(), false));
    EXPECT_FALSE(URLCommandHandler::keypadUsable(TakeoverState::error("x"), TakeoverState::released(), false));
    EXPECT_FALSE(URLCommandHandler::keypadUsable(TakeoverState::seized(), TakeoverState::error("x"), false));
    EXPECT_TRUE(URLCommandHandler::keypadUsable(TakeoverState::error("x"), TakeoverState::error("y"), true));
}
