#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarSessions/Tracker/SessionTrackerTestAccess.hpp"

using namespace vazadar;
using namespace vazadar::testing;

TEST(AppControllerSettingsFiles, AnImportAndItsUndoReachTheServicesAtOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    auto showsBackground = [&] {
        bool shows = false;
        SessionTrackerTestAccess::onStateQueue(*controller.tracker(),
                                               [&](SessionTracker& tracker) { shows = SessionTrackerTestAccess::showsBackground(tracker); });
        return shows;
    };
    ASSERT_FALSE(showsBackground());
    EXPECT_FALSE(controller.settingsImportBackup());
    EXPECT_EQ(controller.captureSettingsSnapshot().appVersion, appShortVersion());

    const auto before = AppControllerTestAccess::preferencesApplications(controller);
    SettingsDocument document({{"showBackgroundSessions", true}, {"targetFPS", 12}}, "9.9", Date{});
    auto result = controller.settingsFiles()->importSettings(document, {SettingsCategory::look, SettingsCategory::keys});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->changedKeys, (std::vector<std::string>{"showBackgroundSessions", "targetFPS"}));
    // Without a turn of the main loop: the tracker and the frame loop already follow.
    EXPECT_TRUE(showsBackground());
    EXPECT_EQ(controller.frameLoop()->tuning().fps, 12);
    EXPECT_EQ(AppControllerTestAccess::preferencesApplications(controller), before + 1);
    ASSERT_TRUE(controller.settingsImportBackup());

    ASSERT_TRUE(controller.undoSettingsImport());
    EXPECT_FALSE(showsBackground());
    EXPECT_EQ(controller.frameLoop()->tuning().fps, 30);
    EXPECT_FALSE(controller.settingsImportBackup());
    EXPECT_EQ(rig.defaults->boolean(VazadarSettingsKey::showBackgroundSessions), false);
}
