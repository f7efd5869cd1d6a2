// The welcome window over the real controller in a temporary home and the keypad simulator:
// through the three pages to the takeover, after which onboarding is done and the keypad draws.
#include <gtest/gtest.h>

#include <QApplication>

#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingFrame.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingStepView.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingWindow.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;

// Runs Qt's events and the controller's main queue until `done` holds.
template <class F>
bool settle(ControllerRig& rig, F done) {
    return rig.runUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

TEST(OnboardingWindow, TheLastPageTakesTheKeypadOver) {
    testing::qtTestApplication();
    ControllerRig rig({.onboarded = false, .autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    int popovers = 0;
    auto window = std::make_unique<OnboardingWindow>(rig.controller, OnboardingWindow::Openers{{}, [&] { ++popovers; }, {}},
                                                     nullptr);
    window->show();
    EXPECT_EQ(controller.previewClients(), 1);
    ASSERT_TRUE(settle(rig, [&] { return controller.device()->identity().has_value(); }));

    for (int step = 1; step <= 2; ++step) {
        ASSERT_TRUE(settle(rig, [&] { return window->page()->frame()->primaryButton()->text() == "Continue"; }));
        window->page()->frame()->primaryButton()->click();
        ASSERT_TRUE(settle(rig, [&] { return window->flow()->step() == step + 1; }));
    }
    ASSERT_TRUE(settle(rig, [&] {
        auto* primary = window->page()->frame()->primaryButton();
        return primary->text() == "Take Over Keypad" && primary->isEnabled();
    }));
    const auto commitsBefore = rig.sim->sim->commits();
    window->page()->frame()->primaryButton()->click();

    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(controller.onboardingDone());
    EXPECT_EQ(rig.defaults->boolean(AppPrefs::onboardingDoneKey), true);
    EXPECT_EQ(controller.previewClients(), 0);
    EXPECT_EQ(popovers, 0);
    ASSERT_TRUE(rig.seized());
    EXPECT_TRUE(rig.sim->sim->waitUntil([&] { return rig.sim->sim->commits() > commitsBefore; }, testing::defaultWaitLimit))
        << "the keypad draws once taken over";
    window.reset();
}

}  // namespace
}  // namespace vazadar
