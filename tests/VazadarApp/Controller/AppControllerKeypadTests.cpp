#include <gtest/gtest.h>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

ControllerRigOptions wish(bool onboarded, bool autoTakeOver) {
    ControllerRigOptions options;
    options.onboarded = onboarded;
    options.autoTakeOver = autoTakeOver;
    return options;
}

// Runs the main queue until everything posted before this call has run.
void mainBarrier(ControllerRig& rig) {
    bool reached = false;
    rig.main->post([&] { reached = true; });
    ASSERT_TRUE(rig.runUntil([&] { return reached; }));
}

}  // namespace

TEST(AppControllerConstruction, StartsNothingAndReadsTheTakeoverWish) {
    struct Case {
        bool onboarded;
        bool autoTakeOver;
        bool wants;
    };
    for (const auto& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.onboarded) + std::to_string(c.autoTakeOver));
        ControllerRig rig(wish(c.onboarded, c.autoTakeOver));
        auto& controller = rig.make();
        EXPECT_EQ(controller.wantsTakeover(), c.wants);
        EXPECT_EQ(controller.onboardingDone(), c.onboarded);
        EXPECT_FALSE(controller.started());
        EXPECT_EQ(controller.takeover(), rig.sim->device->state());
        EXPECT_EQ(controller.hookState(), HookServerState::stopped());
        EXPECT_EQ(controller.controlToken(), std::nullopt);
        EXPECT_EQ(controller.plan(), FrameLoop::PlanInfo{});
        EXPECT_EQ(rig.device->seizes.load(), 0);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(controller.hookSocketPath())));
    }
}

TEST(AppControllerConstruction, ASecondStartChangesNothing) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    const auto token = controller.controlToken();
    ASSERT_TRUE(token.has_value());
    controller.start();
    EXPECT_EQ(controller.controlToken(), token);
}

TEST(AppControllerConstruction, ADeviceCallbackAfterTheControllerIsGoneDoesNothing) {
    ControllerRig rig;
    rig.make();
    rig.controller.reset();
    ASSERT_TRUE(rig.sim->startAndSeize());
    rig.main->runPending();
    mainBarrier(rig);
}

TEST(AppControllerTracking, AnEmptyHookTokenIsReplacedBeforeTheTrackerStarts) {
    ControllerRig rig;
    auto& controller = rig.make();
    rig.defaults->set(VazadarSettingsKey::hookToken, "");
    controller.start();
    EXPECT_EQ(controller.trackerError(), std::nullopt);
    EXPECT_EQ(controller.hookState().kind, HookServerState::Case::listening);
    EXPECT_EQ(rig.defaults->string(VazadarSettingsKey::hookToken).value_or("").size(), 32u);
}

TEST(AppControllerTracking, SettingsChangesAreAppliedOncePerMainLoopTurn) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    mainBarrier(rig);
    const auto before = AppControllerTestAccess::preferencesApplications(controller);
    rig.defaults->set(VazadarSettingsKey::recencyMinutes, 30);
    rig.defaults->set(VazadarSettingsKey::showBackgroundSessions, true);
    rig.defaults->set(VazadarSettingsKey::approveFromKeypad, JSON::array({"com.example.agent"}));
    mainBarrier(rig);
    EXPECT_EQ(AppControllerTestAccess::preferencesApplications(controller), before + 1);
    rig.defaults->set(VazadarSettingsKey::recencyMinutes, 45);
    mainBarrier(rig);
    EXPECT_EQ(AppControllerTestAccess::preferencesApplications(controller), before + 2);
}

TEST(AppControllerTracking, AnOutsideEditOfThePreferencesFileReachesTheController) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    mainBarrier(rig);
    const auto before = AppControllerTestAccess::preferencesApplications(controller);
    {
        PreferencesStore outside(*rig.defaults->file());
        outside.set(VazadarSettingsKey::recencyMinutes, 45);
    }
    ASSERT_TRUE(rig.runUntil([&] { return AppControllerTestAccess::preferencesApplications(controller) > before; }));
    EXPECT_EQ(rig.defaults->integer(VazadarSettingsKey::recencyMinutes), 45);
}

TEST(AppControllerTakeover, SwitchingOffTwiceWakesTheVendorSoftwareOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    controller.requestTakeover(false);
    ASSERT_TRUE(rig.released());
    controller.requestTakeover(false);
    AppControllerTestAccess::drainHandover(controller);
    EXPECT_EQ(rig.wake->wakes.load(), 1);
    EXPECT_FALSE(controller.wantsTakeover());
    controller.shutdown();
    EXPECT_EQ(rig.wake->wakes.load(), 1);
}

TEST(AppControllerTakeover, OffThenOnAtOnceEndsTakenOver) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    controller.requestTakeover(false);
    controller.requestTakeover(true);
    EXPECT_TRUE(controller.wantsTakeover());
    AppControllerTestAccess::drainHandover(controller);
    ASSERT_TRUE(rig.seized());
    EXPECT_TRUE(rig.runUntil([&] { return rig.sim->sim->diverted(0x01A1); }));
}

TEST(AppControllerTakeover, ShutdownWithTheKeypadTakenReleasesAndWakesOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    // A released state seen on the way up asks for the keypad again; that request may still be
    // queued once the keypad is seized, so it runs before the count is taken.
    AppControllerTestAccess::drainHandover(controller);
    const int seizes = rig.device->seizes.load();
    controller.shutdown();
    EXPECT_EQ(rig.wake->wakes.load(), 1);
    EXPECT_FALSE(rig.sim->sim->diverted(0x01A1));
    EXPECT_FALSE(rig.sim->device->state().isSeized());
    // The states the driver reports on its way down do not take the keypad again.
    mainBarrier(rig);
    AppControllerTestAccess::drainHandover(controller);
    EXPECT_EQ(rig.device->seizes.load(), seizes);
}

TEST(AppControllerTakeover, AWantedTakeoverWaitsFifteenSecondsAfterAnAutomaticFailure) {
    struct Case {
        double elapsed;
        int seizes;
    };
    for (const auto& c : {Case{10, 0}, Case{14.9, 0}, Case{15, 1}}) {
        SCOPED_TRACE(c.elapsed);
        ControllerRig rig(wish(true, true));
        auto& controller = rig.make();
        controller.handleDeviceState(TakeoverState::error("The keypad did not answer."));
        EXPECT_EQ(controller.keypadProblem(), std::nullopt);
        controller.handleDeviceState(TakeoverState::released());
        rig.uptime = 1000 + c.elapsed;
        controller.resumeWantedTakeover();
        AppControllerTestAccess::drainHandover(controller);
        EXPECT_EQ(rig.device->seizes.load(), c.seizes);
    }
}

TEST(AppControllerTakeover, ATakeoverNobodyWantsIsHandedBack) {
    ControllerRig rig(wish(true, false));
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.released());
    rig.sim->device->seize();
    ASSERT_TRUE(rig.runUntil([&] { return rig.device->releases.load() == 1; }));
    ASSERT_TRUE(rig.released());
    EXPECT_FALSE(controller.wantsTakeover());
}

TEST(AppControllerTakeover, TheUpdateHandoverReleasesTheKeypad) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    EXPECT_TRUE(controller.prepareForUpdateHandover().has_value());
    EXPECT_FALSE(controller.wantsTakeover());
    EXPECT_FALSE(rig.sim->device->state().isSeized());
}

TEST(AppControllerKeypadStatus, TheStoredBrightnessIsClampedWhenTheKeypadIsTaken) {
    struct Case {
        double stored;
        double sent;
        uint16_t shown;
    };
    for (const auto& c : {Case{0.1, 0.3, 30}, Case{1.7, 1.0, 100}, Case{0.5, 0.5, 50}}) {
        SCOPED_TRACE(c.stored);
        ControllerRig rig;
        rig.defaults->set(VazadarSettingsKey::brightness, c.stored);
        auto& controller = rig.make();
        controller.start();
        ASSERT_TRUE(rig.seized());
        EXPECT_EQ(AppControllerTestAccess::appliedBrightness(controller), c.sent);
        EXPECT_TRUE(rig.runUntil([&] { return rig.sim->sim->brightness() == c.shown; }));
    }
}

TEST(AppControllerKeypadStatus, HeldContactsFollowPressesAndAnyStateChangeEmptiesThem) {
    ControllerRig rig;
    auto& controller = rig.make();
    using E = KeypadInputEvent;
    controller.handleKeypadInput(E{E::KeyDown{4}});
    controller.handleKeypadInput(E{E::PageDown{PageButton::right}});
    EXPECT_EQ(controller.hardwareContacts(), (std::set<std::string>{"k4", "pright"}));
    controller.handleKeypadInput(E{E::KeyUp{4}});
    controller.handleKeypadInput(E{E::PageUp{PageButton::right}});
    EXPECT_TRUE(controller.hardwareContacts().empty());

    controller.handleKeypadInput(E{E::PageDown{PageButton::left}});
    EXPECT_EQ(controller.hardwareContacts(), (std::set<std::string>{"pleft"}));
    controller.handleDeviceState(TakeoverState::seizing());
    EXPECT_TRUE(controller.hardwareContacts().empty());
}

TEST(AppControllerKeypadStatus, TheSameErrorTwiceIsHandledOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    const auto busy = TakeoverState::error("Another process has exclusive access to the keypad.");
    controller.handleDeviceState(busy);
    EXPECT_EQ(controller.keypadProblem(), std::string(KeypadProblem::busyMessage));
    rig.uptime = 1100;
    controller.handleDeviceState(busy);
    controller.handleDeviceState(TakeoverState::released());
    // The failure still dates from the first error, 100 s ago: the wanted takeover resumes.
    controller.resumeWantedTakeover();
    AppControllerTestAccess::drainHandover(controller);
    EXPECT_EQ(rig.device->seizes.load(), 1);
}

TEST(AppControllerKeypadStatus, ASnapshotRecordsTheKeysOnlyWhileTheKeypadIsDriven) {
    ControllerRig rig;
    auto& controller = rig.make();
    TempFolder pictures("vzsnap");
    // Before start the loop does not drive: a document without key pictures.
    EXPECT_FALSE(controller.keypadDriving());
    auto quiet = controller.saveKeypadSnapshot(pictures.path());
    ASSERT_TRUE(quiet.has_value());
    auto quietDocument = parseJSON(readFile(*quiet / "snapshot.json"));
    ASSERT_TRUE(quietDocument.has_value());
    EXPECT_EQ((*quietDocument)["driving"], false);
    EXPECT_FALSE(std::filesystem::exists(*quiet / "pad.png"));

    controller.start();
    ASSERT_TRUE(rig.seized());
    ASSERT_TRUE(rig.runUntil([&] { return !rig.sim->sim->shown()[0].jpeg.empty(); }));
    ASSERT_TRUE(rig.runUntil([&] { return controller.keypadDriving(); }));
    auto driven = controller.saveKeypadSnapshot(pictures.path());
    ASSERT_TRUE(driven.has_value());
    auto document = parseJSON(readFile(*driven / "snapshot.json"));
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ((*document)["driving"], true);
    EXPECT_EQ((*document)["takeover"], "seized");
    EXPECT_TRUE(std::filesystem::exists(*driven / "pad.png"));
    EXPECT_EQ(controller.lastError(), std::nullopt);
}

TEST(AppControllerKeypadStatus, ASnapshotThatCannotBeWrittenSetsTheLastError) {
    ControllerRig rig;
    auto& controller = rig.make();
    TempFolder temp("vzsnap");
    writeFile(temp.path() / "taken", "a file");
    EXPECT_EQ(controller.saveKeypadSnapshot(temp.path() / "taken"), std::nullopt);
    ASSERT_TRUE(controller.lastError().has_value());
    EXPECT_TRUE(controller.lastError()->starts_with("Keypad snapshot failed: "));
}

TEST(AppControllerKeypadStatus, DeviceLinesGoToStandardErrorUnchanged) {
    for (const std::string line : {"keypad connected: MX Creative Keypad", "", "100% done\tfine"}) {
        ::testing::internal::CaptureStderr();
        AppController::logDeviceLine(line);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vazadar: device: " + line + "\n");
    }
}
