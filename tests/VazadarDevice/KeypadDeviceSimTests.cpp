#include <gtest/gtest.h>

#include <cerrno>

#include "VazadarDevice/Keypad/KeypadEmergency.hpp"
#include "VazadarDevice/Keypad/KeypadProblem.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"

namespace vazadar::test {

namespace {
bool shows(KeypadSim& sim, int key, uint8_t level) {
    auto image = sim.shownImage(key);
    if (!image) return false;
    const auto& px = image->rgb;
    size_t mid = (59 * 118 + 59) * 3;
    return std::abs(int(px[mid]) - level) <= 3 && std::abs(int(px[mid + 1]) - level) <= 3;
}
}  // namespace

TEST(KeypadDeviceSim, TakeoverDivertsButtonsSnapshotsBrightnessAndKeepsAlive) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    EXPECT_TRUE(d.sim->diverted(0x01A1));
    EXPECT_TRUE(d.sim->diverted(0x01A2));
    EXPECT_TRUE(d.logs.contains("seized"));
    EXPECT_TRUE(d.logs.contains("brightness at takeover: 60"));
    EXPECT_TRUE(d.logs.contains("page button 0x01A1 diverted (saved 01 A1 00 00)"));
    auto diag = d.device->diagnostics();
    EXPECT_EQ(diag.keepAliveIndex, KeypadSim::keepAliveIndex);
    EXPECT_EQ(diag.reprogIndex, KeypadSim::reprogIndex);
    EXPECT_EQ(diag.brightnessIndex, KeypadSim::brightnessIndex);
    EXPECT_TRUE(waitFor([&] { return d.sim->keepAlives() >= 3; }));
    auto reading = d.device->readBrightness();
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->current, 60);
    EXPECT_EQ(reading->minimum, 0);
    EXPECT_EQ(reading->maximum, 100);

    // A second seize while seized makes no HID++ call.
    d.sim->clearRequests();
    d.device->seize();
    KeypadDeviceTestAccess::syncLifecycle(*d.device);
    for (const auto& r : d.sim->requests()) EXPECT_EQ(r.feature, KeypadSim::keepAliveIndex);
}

TEST(KeypadDeviceSim, NineImageFrameIsAcknowledgedAndShown) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    auto images = nineImages();
    auto report = d.device->submitImages(images);
    EXPECT_EQ(report.result, SubmitResult::accepted);
    EXPECT_TRUE(report.refused.empty());
    ASSERT_TRUE(waitFor([&] {
        auto hashes = d.device->presentedHashes();
        if (!hashes) return false;
        for (int k = 0; k < 9; ++k)
            if ((*hashes)[static_cast<size_t>(k)] != 100 + k) return false;
        return true;
    }));
    EXPECT_EQ(d.sim->commits(), 1u);
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(shows(*d.sim, k, static_cast<uint8_t>(20 + k * 25))) << k;
    auto stats = d.device->stats();
    EXPECT_EQ(stats.committedFrames, 1u);
    EXPECT_TRUE(stats.lastAckLatency.has_value());
    EXPECT_EQ(d.device->diagnostics().imagesSent, 9u);
}

TEST(KeypadDeviceSim, SubmitSaysWhichKeysWereRefused) {
    SimDevice d;
    // Not seized: nothing is taken.
    EXPECT_EQ(d.device->submit({0, solidJPEG(1, 2, 3), 1}), SubmitResult::notReady);
    ASSERT_TRUE(d.startAndSeize());

    auto allBad = d.device->submitImages({{9, solidJPEG(1, 1, 1), 1}, {2, {}, 2}});
    EXPECT_EQ(allBad.result, SubmitResult::notReady);
    ASSERT_EQ(allBad.refused.size(), 2u);
    EXPECT_EQ(allBad.refused[0].reason, "key index 9 out of range");
    EXPECT_EQ(allBad.refused[1].reason, "key 2: empty JPEG");
    EXPECT_TRUE(d.logs.contains("dropped image: key index 9 out of range"));

    auto mixed = d.device->submitImages({{0, solidJPEG(200, 0, 0), 5}, {1, solidJPEG(1, 1, 1, 120, 118), 6}});
    EXPECT_EQ(mixed.result, SubmitResult::accepted);
    ASSERT_EQ(mixed.refused.size(), 1u);
    EXPECT_EQ(mixed.refused[0].index, 1);
    EXPECT_EQ(mixed.refused[0].reason, "key 1: JPEG dimensions 120x118, expected 118x118");
    EXPECT_EQ(d.device->diagnostics().invalidImages, 3u);
}

TEST(KeypadDeviceSim, KeyPressesAndPageButtonsBecomeEvents) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    using E = KeypadInputEvent;
    d.sim->pressKeys({1, 4});
    ASSERT_TRUE(waitFor([&] { return d.eventCount() >= 2; }));
    EXPECT_EQ(d.takeEvents(), (std::vector<E>{E::keyDown(1), E::keyDown(4)}));
    d.sim->pressKeys({4, 7});
    ASSERT_TRUE(waitFor([&] { return d.eventCount() >= 2; }));
    EXPECT_EQ(d.takeEvents(), (std::vector<E>{E::keyUp(1), E::keyDown(7)}));
    d.sim->pressKeys({});
    d.sim->pressPages({PageButton::left});
    d.sim->pressPages({PageButton::left, PageButton::right});
    d.sim->pressPages({});
    ASSERT_TRUE(waitFor([&] { return d.eventCount() >= 6; }));
    EXPECT_EQ(d.takeEvents(), (std::vector<E>{E::keyUp(4), E::keyUp(7), E::pageDown(PageButton::left),
                                              E::pageDown(PageButton::right), E::pageUp(PageButton::left),
                                              E::pageUp(PageButton::right)}));
}

TEST(KeypadDeviceSim, KeepAliveExpiryResendsKeepAliveAndRedrawsEveryKey) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.device->submitImages(nineImages());
    ASSERT_TRUE(waitFor([&] { return d.sim->commits() >= 1; }));
    const auto images = d.sim->imagesReceived();
    const auto keepAlives = d.sim->keepAlives();
    d.sim->expireKeepAlive();
    ASSERT_TRUE(waitFor([&] { return d.sim->imagesReceived() >= images + 9; }));
    EXPECT_TRUE(waitFor([&] { return d.sim->keepAlives() > keepAlives; }));
    EXPECT_TRUE(d.logs.contains("device reports keepalive expired (11 FF 03 00 00 00); recovering"));
    EXPECT_GE(d.device->diagnostics().statusEvents, 1u);
}

TEST(KeypadDeviceSim, DisplayOwnershipChangeRedrawsAfterSettle) {
    FrameWriter::Config config = simConfig();
    config.ownershipSettleInterval = std::chrono::milliseconds(200);
    SimDevice d({}, true, fastTiming(), config);
    ASSERT_TRUE(d.startAndSeize());
    d.device->submitImages(nineImages());
    ASSERT_TRUE(waitFor([&] { return d.sim->commits() >= 1; }));
    const auto commits = d.sim->commits();
    d.sim->sendDisplayStatus(0xA1);
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("display status A1 (Logi image shown)"); }));
    EXPECT_FALSE(d.device->presentedHashes().has_value());
    ASSERT_TRUE(waitFor([&] { return d.sim->commits() > commits; }));
    // The writer logs once its cycle is over.
    EXPECT_TRUE(waitFor(
        [&] { return d.logs.contains("display ownership settled: discarded old transfer expectations; redrawing all keys"); }));
    EXPECT_TRUE(waitFor([&] { return d.device->presentedHashes().has_value(); }));
}

TEST(KeypadDeviceSim, BusyStallReleasesAndReopensAtOnce) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.sim->answerBusy(22);
    d.device->submit({3, solidJPEG(90, 90, 90), 33});
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("busy recovery: immediate release and reopen"); }));
    EXPECT_TRUE(d.logs.contains("writer stopped: key 3: busy recovery limit reached; closing/reopening keypad required"));
    EXPECT_TRUE(waitFor([&] { return d.logs.contains("state error: Keypad stopped accepting images"); }));
    ASSERT_TRUE(d.seizedTimes(2));
    EXPECT_EQ(d.device->busyRecovery(), KeypadDevice::BusyRecovery::reopened);
    d.device->submit({3, solidJPEG(90, 90, 90), 34});
    EXPECT_TRUE(waitFor([&] { return shows(*d.sim, 3, 90); }));
}

TEST(KeypadDeviceSim, SecondBusyStallReenumeratesTheKeypad) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.sim->answerBusy(44);
    d.device->submit({0, solidJPEG(10, 10, 10), 1});
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("busy recovery: immediate release and reopen"); }));
    ASSERT_TRUE(d.seizedTimes(2));
    d.device->submit({0, solidJPEG(10, 10, 10), 2});
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("busy recovery: re-enumerating matched keypad USB device"); }));
    EXPECT_EQ(d.usb->calls(), 1);
    ASSERT_TRUE(waitFor([&] { return d.device->busyRecovery() == KeypadDevice::BusyRecovery::usbReopened; }));
    ASSERT_TRUE(d.seizedTimes(3));
    d.device->submit({0, solidJPEG(10, 10, 10), 3});
    EXPECT_TRUE(waitFor([&] { return shows(*d.sim, 0, 10); }));
}

TEST(KeypadDeviceSim, UnplugMidFrameAndReplugTakesOverAgain) {
    SimDevice d;
    std::atomic<int> unavailable{0};
    d.device->setOnInputUnavailable([&] { ++unavailable; });
    ASSERT_TRUE(d.startAndSeize());
    d.device->submitImages(nineImages());
    d.source->unplug();
    ASSERT_TRUE(waitFor([&] { return d.device->state().is<TakeoverState::Disconnected>(); }));
    EXPECT_EQ(unavailable.load(), 1);
    EXPECT_TRUE(d.logs.contains("keypad removed"));
    EXPECT_FALSE(d.device->identity().has_value());
    EXPECT_EQ(d.device->submit({0, solidJPEG(1, 1, 1), 1}), SubmitResult::notReady);

    d.source->plugIn();
    ASSERT_TRUE(d.seizedTimes(2));
    d.device->submitImages(nineImages(200));
    ASSERT_TRUE(waitFor([&] {
        auto h = d.device->presentedHashes();
        return h && (*h)[8] == 208;
    }));
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(shows(*d.sim, k, static_cast<uint8_t>(20 + k * 25))) << k;
}

TEST(KeypadDeviceSim, ReleaseRestoresButtonsAndBrightnessAndShowsHandover) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.device->setBrightness(0.555);
    ASSERT_TRUE(waitFor([&] { return d.sim->brightness() == 56; }));
    d.device->submitImages(nineImages());
    ASSERT_TRUE(waitFor([&] { return d.sim->commits() >= 1; }));
    d.device->release();
    EXPECT_EQ(d.device->state(), TakeoverState::released());
    EXPECT_EQ(d.sim->brightness(), 60);
    EXPECT_FALSE(d.sim->diverted(0x01A1));
    EXPECT_FALSE(d.sim->diverted(0x01A2));
    EXPECT_TRUE(d.logs.contains("brightness restored to 60 (verified)"));
    EXPECT_TRUE(d.logs.contains("page button 0x01A1: restore verified"));
    EXPECT_TRUE(d.logs.contains("page button 0x01A2: restore verified"));
    EXPECT_TRUE(d.logs.contains("released (rollback verified)"));
    EXPECT_EQ(d.device->diagnostics().lastRestoreVerified, true);
    // The handover frame: every key in the background colour, "logi" drawn on the centre key.
    EXPECT_GE(d.sim->commits(), 2u);
    EXPECT_NE(d.sim->shown()[4].jpeg, d.sim->shown()[0].jpeg);
    EXPECT_EQ(d.sim->shown()[0].jpeg, d.sim->shown()[8].jpeg);
    EXPECT_FALSE(d.transport->isOpen());
}

TEST(KeypadDeviceSim, UnverifiedRestoreStaysPendingAndIsRetried) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    std::array<uint8_t, 16> wrong{};
    wrong[0] = 0x01;
    wrong[1] = 0xA2;
    wrong[2] = 0x03;
    d.sim->overrideReadback(0x01A2, wrong);
    d.device->release();
    EXPECT_EQ(d.device->state(), TakeoverState::error("Keypad settings could not be restored."));
    EXPECT_EQ(d.logs.count("page button 0x01A2: readback 01 A2 03"), 2);
    EXPECT_TRUE(d.logs.contains("released (rollback NOT verified)"));
    EXPECT_EQ(d.device->diagnostics().lastRestoreVerified, false);

    d.sim->overrideReadback(0x01A2, std::nullopt);
    d.device->release();  // reopens for the pending rollback
    EXPECT_EQ(d.device->state(), TakeoverState::released());
    EXPECT_TRUE(d.logs.contains("page button 0x01A2: restore verified"));
}

TEST(KeypadDeviceSim, SeizeWithoutKeypadWaitsForArrival) {
    SimDevice d({}, false);
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] {
        return d.logs.contains("takeover requested but no keypad is connected; will take over when it appears");
    }));
    EXPECT_EQ(d.device->state(), TakeoverState::disconnected());
    d.source->plugIn();
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("waiting for Options+ initialization before taking over"); }));
    EXPECT_TRUE(d.seized());
}

TEST(KeypadDeviceSim, KeepAliveLookupThatNeverAnswersFailsTheTakeover) {
    auto timing = fastTiming();
    // Short enough to fire quickly, long enough that the answered calls after the fault is
    // cleared do not run out on a loaded machine.
    timing.requestTimeout = 0.25;
    SimDevice d({}, true, timing);
    d.sim->muteFunction(0x0000, 0);
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] {
        return d.device->state() == TakeoverState::error("Keypad did not answer the KEEP_ALIVE lookup");
    }));
    EXPECT_TRUE(d.logs.contains("getFeature 0x0008 failed: no reply (timeout) (attempt 2 of 2)"));
    EXPECT_TRUE(waitFor([&] { return d.logs.contains("takeover failed; automatic retry 1 of 6 in 2.0 s"); }));
    d.sim->clearFaults();
    EXPECT_TRUE(d.seizedTimes(1));
}

TEST(KeypadDeviceSim, NonDivertableButtonIsLeftAlone) {
    SimDevice d;
    d.sim->failFunction(0x1B04, 2, 0x02);
    ASSERT_TRUE(d.startAndSeize());
    EXPECT_TRUE(d.logs.contains("page button 0x01A1 is not divertable; left unchanged"));
    EXPECT_FALSE(d.sim->diverted(0x01A1));
}

TEST(KeypadDeviceSim, PermissionDeniedBecomesAProblemAndRetriesBackOff) {
    SimDevice d;
    d.source->failOpens(EACCES);
    d.startThenSeize();
    TakeoverState failed;
    ASSERT_TRUE(waitFor([&] {
        failed = d.device->state();
        auto text = failed.errorMessage();
        return text && text->find(": 0xE00002E2 not permitted") != std::string::npos;
    }));
    KeypadProblem problem;
    problem.update(failed);
    EXPECT_TRUE(problem.notPermitted);
    EXPECT_EQ(problem.message, std::string(KeypadProblem::permissionMessage));
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("takeover failed; automatic retries used up (take over again to retry)"); }));
    EXPECT_EQ(d.scheduler->delays(), (std::vector<double>{2, 4, 8, 16, 32, 60}));
}

TEST(KeypadDeviceSim, EmergencyReleaseHandsBackEveryDevice) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.device->setBrightness(1.0);
    ASSERT_TRUE(waitFor([&] { return d.sim->brightness() == 100; }));
    EXPECT_TRUE(KeypadEmergency::releaseNow());
    EXPECT_EQ(d.device->state(), TakeoverState::released());
    EXPECT_EQ(d.sim->brightness(), 60);
    EXPECT_FALSE(d.sim->diverted(0x01A1));
}

TEST(KeypadDeviceSim, WriteFailuresStopTheWriterAndRecover) {
    SimDevice d;
    ASSERT_TRUE(d.startAndSeize());
    d.sim->failWrites();
    for (int i = 0; i < 12 && !d.logs.contains("image writes in a row failed"); ++i) {
        const auto failures = d.device->diagnostics().writeErrors;
        d.device->submit({static_cast<int64_t>(i % 9), solidJPEG(50, 50, 50), i});
        waitFor([&] {
            return d.device->diagnostics().writeErrors > failures || d.logs.contains("image writes in a row failed");
        });
    }
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("image writes in a row failed"); }));
    EXPECT_TRUE(d.logs.contains("frame write error: SetReport 0x14: 0xE00002CA I/O error"));
    EXPECT_TRUE(waitFor([&] { return d.logs.contains("image recovery: silent retry in 2.0 s"); }));
    EXPECT_TRUE(d.seizedTimes(2));
}

}  // namespace vazadar::test
