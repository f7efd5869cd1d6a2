// The stand-ins for services not built yet: every completion runs exactly once (a caller
// waiting on one never hangs) and no installed handler is ever called.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/Inert/InertAccountController.hpp"
#include "VazadarContracts/Services/Inert/InertAutoUpdater.hpp"
#include "VazadarContracts/Services/Inert/InertAwayEngine.hpp"
#include "VazadarContracts/Services/Inert/InertDemoScenePlayer.hpp"
#include "VazadarContracts/Services/Inert/InertFeedbackModel.hpp"
#include "VazadarContracts/Services/Inert/InertPaneEndpointServer.hpp"
#include "VazadarContracts/Services/Inert/InertPhonePadService.hpp"
#include "VazadarContracts/Services/Inert/InertPopoverTileFeed.hpp"
#include "VazadarContracts/Services/Inert/InertProviderAppIcons.hpp"
#include "VazadarContracts/Services/Inert/InertRelayEnrolmentCoordinator.hpp"
#include "VazadarContracts/Services/Inert/InertRemoteEventStreamMaker.hpp"
#include "VazadarContracts/Services/Inert/InertServicesCoordinator.hpp"
#include "VazadarContracts/Services/Inert/InertSettingsSyncController.hpp"
#include "VazadarContracts/Services/Inert/InertTestInputDriver.hpp"

namespace vazadar {
namespace {

struct Tally {
    int completions = 0;
    int reports = 0;
    ServiceCompletion done() {
        return [this] { ++completions; };
    }
    template <class T>
    ServiceResultCompletion<T> answered(T expected) {
        return [this, expected](T value) {
            ++completions;
            EXPECT_EQ(value, expected);
        };
    }
    template <class... Args>
    std::function<void(Args...)> report() {
        return [this](Args...) { ++reports; };
    }
};

struct InertCase {
    std::string name;
    int completions;
    std::function<void(Tally&)> exercise;
};

std::vector<InertCase> cases() {
    return {
        {"pane endpoint", 0,
         [](Tally& t) {
             InertPaneEndpointServer pane;
             pane.setOnDemandModeChange(t.report<PaneDemandMode>());
             pane.setOnInput(t.report<KeypadInputEvent>());
             pane.start();
             pane.publishHostState(PaneHostState{"ready", true, false, "ok"});
             pane.stop();
         }},
        {"tile feed and icons", 0,
         [](Tally&) {
             InertPopoverTileFeed feed;
             feed.publish({KeyImage{0, {1, 2}, 7}}, 12.5);
             EXPECT_TRUE(feed.tiles().empty());
             EXPECT_EQ(feed.publishedTime(), 0);
             InertProviderAppIcons icons;
             EXPECT_TRUE(icons.icons(true, {}).empty());
             EXPECT_TRUE(icons.retinaIcons(true, {}).empty());
         }},
        {"updater", 0,
         [](Tally& t) {
             InertAutoUpdater updater;
             updater.setOnChange(t.report());
             updater.setOnCheckFeedback(t.report<UpdateCheckFeedback>());
             updater.start();
             updater.checkForUpdates(true);
             updater.installDownloadedUpdate({});
             EXPECT_FALSE(updater.latestVersion().has_value());
             EXPECT_FALSE(updater.lastCheckAt().has_value());
         }},
        {"phone pad", 0,
         [](Tally& t) {
             InertPhonePadService phonePad;
             phonePad.setOnStatusChange(t.report<PhonePadStatus>());
             phonePad.setOnApprovalRequested(t.report<std::string, AuthorizedPhone, std::string, bool>());
             phonePad.setOnApprovalEnded(t.report<std::string>());
             phonePad.setListening(true);
             phonePad.setApprovalsOpen(true);
             phonePad.setLocked(true, {"phone"});
             phonePad.disconnectAll("disabled");
             EXPECT_EQ(phonePad.status(), PhonePadStatus{});
             EXPECT_FALSE(phonePad.status().running);
         }},
        {"account", 6,
         [](Tally& t) {
             InertAccountController account;
             account.setOnChange(t.report());
             account.setOnSignedOut(t.report());
             account.loadSavedAccount();
             account.refresh(false, true, t.done());
             account.refreshSession(t.done());
             account.readSyncSecret(t.answered(std::optional<std::string>{}));
             account.storeSyncCode("code", [&t](std::optional<AccountControlling::StoredSyncCode> stored) {
                 ++t.completions;
                 EXPECT_FALSE(stored.has_value());
             });
             account.deleteSyncCode(t.answered(false));
             account.publishPadHost({true, std::string(64, 'a'), "computer", "1.0"}, t.answered(false));
             EXPECT_FALSE(account.isSignedIn());
             EXPECT_FALSE(account.phoneOwnerKey().has_value());
             EXPECT_EQ(account.storedMacID(), "");
         }},
        {"relay", 0,
         [](Tally& t) {
             InertRelayEnrolmentCoordinator enrolment;
             enrolment.setOnPhaseChanged(t.report<RelayEnrolmentPhase>());
             enrolment.setOnRoutesChanged(t.report<std::vector<EnrolledRelayRoute>>());
             enrolment.expireStaleOffer();
             enrolment.removeAllRoutes(true);
             EXPECT_EQ(enrolment.phase(), RelayEnrolmentPhase::idle);
         }},
        {"Away", 4,
         [](Tally& t) {
             InertAwayEngine away;
             away.refreshPresence(t.done());
             away.hold(AwayHeldRequest{}, t.done());
             away.release("request", "claude-code/local/s", AwayReleaseReason::answeredOnMac, t.done());
             away.releaseAll(AwayReleaseReason::awayDisabled, t.done());
             away.sessionRemoved("claude-code/local/s");
         }},
        {"services, sync and feedback", 0,
         [](Tally&) {
             InertServicesCoordinator services;
             services.setDeveloperMode(true);
             services.startOrAdoptHelper();
             services.configure();
             InertSettingsSyncController sync;
             sync.loadPendingState();
             sync.applyAccountDefault(false);
             sync.stop();
             InertFeedbackModel feedback;
             feedback.start();
             feedback.stop();
         }},
        {"demo, test input and remote streams", 1,
         [](Tally& t) {
             InertDemoScenePlayer demo;
             demo.setOnState(t.report<DemoSceneState>());
             demo.start();
             demo.stop();
             InertTestInputDriver input;
             input.invalidate(409);
             input.handle("press", "{}", [&t](TestInputReply) { ++t.completions; });
             EXPECT_EQ(input.status(), TestInputStatus{});
             InertRemoteEventStreamMaker maker;
             auto stream = maker.make("build-box", {"/home/u/.codex"});
             ASSERT_TRUE(stream);
             (*stream)->setOnEvent(t.report<HookEvent>());
             (*stream)->setOnStateChange(t.report<RemoteStreamState>());
             (*stream)->start();
             (*stream)->stop();
         }},
    };
}

TEST(InertServicesTest, CompleteEveryCallOnceAndReportNothing) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        Tally tally;
        c.exercise(tally);
        EXPECT_EQ(tally.completions, c.completions);
        EXPECT_EQ(tally.reports, 0);
    }
}

}  // namespace
}  // namespace vazadar
