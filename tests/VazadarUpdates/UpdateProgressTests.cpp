#include "VazadarUpdates/Progress/UpdateProgressStateMachine.hpp"

#include <gtest/gtest.h>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"
#include "VazadarUpdates/Progress/UpdateRelaunchDecision.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"

namespace vazadar {
namespace {

using Phase = UpdateProgressStateMachine::Phase;
using Kind = Phase::Kind;

TEST(UpdateProgressStateMachineTest, PhaseRule) {
    const Phase all[] = {Phase::failed("r"), Phase::of(Kind::idle), Phase::of(Kind::downloading), Phase::of(Kind::verifying),
                         Phase::of(Kind::installing), Phase::of(Kind::restarting)};
    auto allowed = [](Kind from, Kind to) {
        switch (to) {
            case Kind::idle:
            case Kind::failed: return true;
            case Kind::downloading: return from == Kind::idle;
            case Kind::verifying: return from == Kind::idle || from == Kind::downloading;
            case Kind::installing: return from == Kind::idle || from == Kind::verifying;
            case Kind::restarting: return from == Kind::installing;
        }
        return false;
    };
    for (const auto& from : all)
        for (const auto& to : all) {
            UpdateProgressStateMachine machine{from, std::nullopt};
            const bool expected = allowed(from.kind, to.kind);
            EXPECT_EQ(machine.advance(to), expected) << static_cast<int>(from.kind) << " -> " << static_cast<int>(to.kind);
            EXPECT_EQ(machine.phase, expected ? to : from);
        }
    UpdateProgressStateMachine fresh;
    EXPECT_EQ(fresh, (UpdateProgressStateMachine{Phase::of(Kind::idle), std::nullopt}));
    UpdateProgressStateMachine failed{Phase::failed("a"), std::nullopt};
    EXPECT_TRUE(failed.advance(Phase::failed("b")));
    EXPECT_EQ(failed.phase.text(), "b");
}

TEST(UpdateProgressStateMachineTest, FractionOnlyGrowsWhileDownloading) {
    UpdateProgressStateMachine machine;
    machine.setFraction(0.5);
    EXPECT_FALSE(machine.fraction.has_value());
    ASSERT_TRUE(machine.advance(Phase::of(Kind::downloading)));
    machine.setFraction(-2);
    EXPECT_EQ(machine.fraction, 0.0);
    machine.setFraction(0.4);
    machine.setFraction(0.3);
    EXPECT_EQ(machine.fraction, 0.4);
    machine.setFraction(1.7);
    EXPECT_EQ(machine.fraction, 1.0);
    machine.setFraction(std::nullopt);
    EXPECT_FALSE(machine.fraction.has_value());
    machine.setFraction(0.2);
    ASSERT_TRUE(machine.advance(Phase::of(Kind::verifying)));
    EXPECT_FALSE(machine.fraction.has_value());
    EXPECT_EQ(machine.phase.text(), "Verifying update\u2026");
    EXPECT_EQ(Phase::of(Kind::idle).text(), std::nullopt);
}

TEST(UpdateProgressCopyTest, StatusAndRelaunchTexts) {
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Ready{"1.4.0"}}), "Vazadar 1.4.0 is ready \u2014 Install and relaunch");
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Failed{"No network"}}), "No network");
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Idle{}}), std::nullopt);
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::UpToDate{}}), "Vazadar is up to date");
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Checking{}}), "Checking for updates\u2026");
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Downloading{}}), "Downloading update\u2026");
    EXPECT_EQ(UpdateProgressCopy::text(UpdateState{UpdateState::Installing{}}), "Preparing update\u2026");

    EXPECT_EQ(UpdateProgressCopy::downloadPage(), "updates.vazadar.test/download");
    EXPECT_EQ(UpdateProgressCopy::tryAgainOrDownload(), "Try again, or download the latest version from updates.vazadar.test/download.");
    EXPECT_EQ(UpdateProgressCopy::updatingHeading("1.4.0"), "Updating to Vazadar 1.4.0");
    EXPECT_EQ(UpdateProgressCopy::installingHeading("1.4.0"), "Installing Vazadar 1.4.0\u2026");
    EXPECT_EQ(UpdateProgressCopy::cannotReplaceInPlace(),
              "Vazadar can't replace itself where it is now. Move it to its install folder, or download this update from "
              "updates.vazadar.test/download.");

    EXPECT_EQ(UpdateRelaunchDecision::make(std::nullopt, "1.4.0"), UpdateRelaunchDecision{});
    EXPECT_EQ(UpdateRelaunchDecision::make("", "1.4.0"), UpdateRelaunchDecision{});
    EXPECT_EQ(UpdateRelaunchDecision::make("1.4.0", "1.4.0"), (UpdateRelaunchDecision{UpdateRelaunchDecision::Kind::success, "Vazadar updated to 1.4.0"}));
    EXPECT_EQ(UpdateRelaunchDecision::make("1.4.0", "1.3.9"),
              (UpdateRelaunchDecision{UpdateRelaunchDecision::Kind::failure,
                                      "Vazadar couldn't update to 1.4.0 and is still on 1.3.9. Download the latest version from "
                                      "updates.vazadar.test/download."}));
}

TEST(UpdateProgressCopyTest, FailureTexts) {
    struct Case {
        std::string reason;
        std::string status;
        std::string detail;
    };
    const std::string retry = "\n" + UpdateProgressCopy::tryAgainOrDownload();
    const Case cases[] = {
        {"Installer size mismatch", "Update failed: Installer size mismatch. Use the download page.", "Installer size mismatch." + retry},
        {"Disk full.", "Update failed: Disk full. Use the download page.", "Disk full." + retry},
        {"Stop!", "Update failed: Stop!. Use the download page.", "Stop!" + retry},
        {"Download Vazadar from updates.vazadar.test/download.", "Update failed: Download Vazadar from updates.vazadar.test/download.",
         "Download Vazadar from updates.vazadar.test/download."},
        {"Installer is quarantined or its attributes cannot be inspected; use the download page",
         "Update failed: Installer is quarantined or its attributes cannot be inspected; use the download page.",
         "Installer is quarantined or its attributes cannot be inspected; use the download page." + retry},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateProgressCopy::failedStatus(c.reason), c.status) << c.reason;
        EXPECT_EQ(UpdateProgressCopy::failureDetail(c.reason), c.detail) << c.reason;
    }
    EXPECT_TRUE(UpdateProgressCopy::omitsDownloadPage("see UPDATES.vazadar.test/download"));
    EXPECT_FALSE(UpdateProgressCopy::omitsDownloadPage("see updates.vazadar.test/download"));
}

}  // namespace
}  // namespace vazadar
