#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <thread>

#include "VazadarDevice/Keypad/KeypadDeviceFactory.hpp"
#include "VazadarDevice/Keypad/KeypadEmergency.hpp"
#include "VazadarDevice/Sim/KeypadSimPanel.hpp"
#include "tests/VazadarDevice/ManualDeviceClock.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar::test {

TEST(HIDRawTransportSim, OpenWriteAndRemovalPaths) {
    auto sim = std::make_shared<KeypadSim>();
    auto source = std::make_shared<SimHIDSource>(sim);
    HIDRawTransport transport(source, nullptr);
    std::mutex m;
    std::vector<bool> arrivals;
    std::atomic<int> removals{0};
    std::atomic<bool> openInsideRemoval{true};
    transport.setOnArrival([&](const DeviceIdentity& identity, bool initial) {
        EXPECT_EQ(identity, DeviceIdentity::mxCreativeKeypad());
        std::lock_guard g(m);
        arrivals.push_back(initial);
    });
    transport.setOnRemoval([&] {
        openInsideRemoval = transport.isOpen();
        ++removals;
    });
    EXPECT_EQ(transport.open(true).error().message, "no keypad connected");
    transport.start();
    ASSERT_TRUE(transport.identity());

    auto closed = transport.setReport({0x11, 0xFF});
    EXPECT_EQ(closed.error(), (TransportError{TransportError::notOpen, "device not open"}));
    ASSERT_TRUE(transport.open(true));
    EXPECT_EQ(transport.setReport({}).error(), (TransportError{0, "empty report"}));
    const int opens = source->opens();
    EXPECT_TRUE(transport.open(true));
    EXPECT_EQ(source->opens(), opens);
    EXPECT_TRUE(transport.open(false));
    EXPECT_EQ(source->opens(), opens + 1);

    transport.stop();
    EXPECT_FALSE(transport.identity());
    transport.start();
    {
        std::lock_guard g(m);
        EXPECT_EQ(arrivals, (std::vector<bool>{true, true}));
    }
    EXPECT_EQ(removals.load(), 0);
    ASSERT_TRUE(transport.open(true));
    source->unplug();
    ASSERT_TRUE(waitFor([&] { return removals.load() == 1; }));
    EXPECT_FALSE(openInsideRemoval.load());
    source->plugIn();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard g(m);
        return arrivals.size() == 3 && !arrivals[2];
    }));
}

TEST(HIDRawTransportSim, UnsupportedKeypadIsNeverSeizedOrWritten) {
    auto sim = std::make_shared<KeypadSim>();
    auto source = std::make_shared<SimHIDSource>(sim, true, 0xC355);
    HIDRawTransport transport(source, nullptr);
    transport.start();
    ASSERT_TRUE(transport.identity());
    EXPECT_EQ(*transport.identity(), (DeviceIdentity{0x046D, 0xC355, "Simulated Keypad"}));
    EXPECT_EQ(transport.open(true).error().code, TransportError::unsupported);
    ASSERT_TRUE(transport.open(false));
    EXPECT_EQ(transport.setReport({0x11, 0xFF, 0, 0}).error().code, TransportError::unsupported);
}

TEST(KeypadDeviceBehaviour, DisplayActivityDuringSettlePushesTheTakeover) {
    using std::chrono::milliseconds;
    auto timing = fastTiming();
    timing.connectionSettleInterval = 0.3;
    timing.connectionQuietInterval = 0.6;
    auto clock = std::make_shared<ManualDeviceClock>();
    SimDevice d({}, false, timing, simConfig(), true, clock);
    const std::string waiting = "waiting for Options+ initialization before taking over";
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("takeover requested but no keypad is connected"); }));
    d.source->plugIn();
    ASSERT_TRUE(waitFor([&] { return d.logs.count(waiting) == 1; }));
    d.sim->sendDisplayStatus(0xA1);
    ASSERT_TRUE(waitFor([&] { return d.logs.count(waiting) == 2; }));
    // Past the settle interval but inside the quiet interval the display activity started:
    // the takeover is looked at again and still waits.
    clock->advance(milliseconds(400));
    ASSERT_TRUE(waitFor([&] { return d.logs.count(waiting) >= 3; }));
    EXPECT_FALSE(d.device->state().isSeized());
    EXPECT_EQ(d.logs.countExact("seized"), 0);
    clock->advance(milliseconds(300));
    ASSERT_TRUE(d.seized());
    EXPECT_EQ(d.logs.countExact("seized"), 1);
}

TEST(KeypadDeviceBehaviour, PressesBeforeTheTakeoverAreNotTracked) {
    auto timing = fastTiming();
    timing.connectionSettleInterval = 1.0;
    timing.initialProbeInterval = 1.0;
    SimDevice d({}, true, timing);
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("waiting for Options+ initialization before taking over"); }));
    d.sim->pressKeys({2});
    // Reports are handled in order: once the marker after the press is in, so is the press.
    d.sim->sendDisplayStatus(0x55);
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("display status 55 (unknown)"); }));
    EXPECT_EQ(d.eventCount(), 0u);
    ASSERT_TRUE(d.seized());
    d.sim->pressKeys({2});
    ASSERT_TRUE(waitFor([&] { return d.eventCount() == 1; }));
    EXPECT_EQ(d.takeEvents(), std::vector<KeypadInputEvent>{KeypadInputEvent::keyDown(2)});
}

TEST(KeypadDeviceBehaviour, ReleaseDuringATakeoverStopsItWithoutRetry) {
    // The unanswered call would wait a minute: only the cancel ends it.
    SimDevice d;
    d.sim->muteFunction(0x8040, 0);
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] { return d.sim->diverted(0x01A2); }));
    d.device->release();
    EXPECT_FALSE(d.logs.contains("release: lifecycle queue did not finish in time"));
    EXPECT_EQ(d.device->state(), TakeoverState::released());
    EXPECT_FALSE(d.sim->diverted(0x01A1));
    EXPECT_FALSE(d.sim->diverted(0x01A2));
    // The takeover ran on the lifecycle queue before the release did: no retry was planned.
    EXPECT_TRUE(d.scheduler->delays().empty());
    EXPECT_FALSE(d.device->state().isSeized());
}

TEST(KeypadDeviceBehaviour, BrightnessScalesToTheKeypadRange) {
    KeypadSim::Options options;
    options.brightnessMin = 10;
    options.brightnessMax = 20;
    options.brightnessValue = 15;
    SimDevice d(options);
    d.device->setBrightness(0.25);  // stored until the takeover
    ASSERT_TRUE(d.startAndSeize());
    ASSERT_TRUE(waitFor([&] { return d.sim->brightness() == 13; }));
    d.device->setBrightness(-3);
    ASSERT_TRUE(waitFor([&] { return d.sim->brightness() == 10; }));
    d.device->setBrightness(7);
    ASSERT_TRUE(waitFor([&] { return d.sim->brightness() == 20; }));
    auto reading = d.device->readBrightness();
    ASSERT_TRUE(reading);
    EXPECT_EQ(*reading, (KeypadBrightnessReading{20, 10, 20, 15}));
    d.device->release();
    EXPECT_EQ(d.sim->brightness(), 15);
    d.sim->clearRequests();
    EXPECT_FALSE(d.device->readBrightness());
    EXPECT_TRUE(d.sim->requests().empty());
}

TEST(KeypadDeviceBehaviour, FrameRateSettingIsClamped) {
    SimDevice d;
    struct Case {
        std::optional<int64_t> setting;
        int fps;
    };
    for (auto c : {Case{0, 1}, Case{120, 30}, Case{std::nullopt, 30}, Case{12, 12}}) {
        {
            std::lock_guard guard(d.fpsLock);
            d.fps = c.setting;
        }
        if (!d.device->state().isSeized()) {
            ASSERT_TRUE(d.startAndSeize());
        }
        EXPECT_TRUE(waitFor([&] { return d.device->writer()->fps() == c.fps; })) << c.fps;
    }
}

TEST(KeypadDeviceBehaviour, KeypadThatDoesNotComeBackGoesToSilentRetries) {
    SimDevice d({}, true, fastTiming(), simConfig(), false);
    ASSERT_TRUE(d.startAndSeize());
    d.sim->answerBusy(1000);
    d.device->submit({0, solidJPEG(5, 5, 5), 1});
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("busy recovery: immediate release and reopen"); }));
    ASSERT_TRUE(d.seizedTimes(2));
    d.device->submit({0, solidJPEG(5, 5, 5), 2});
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("busy recovery: re-enumerating matched keypad USB device"); }));
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("image recovery: silent retry in 30.0 s"); }));
    auto delays = d.scheduler->delays();
    // The USB arrival wait, then the silent retries while the keypad stays away.
    ASSERT_GE(delays.size(), 5u);
    EXPECT_EQ(std::vector<double>(delays.begin(), delays.begin() + 5), (std::vector<double>{2.0, 2, 5, 15, 30}));
    d.source->plugIn();
    d.sim->answerBusy(0);
    EXPECT_TRUE(d.seizedTimes(3));
}

TEST(KeypadDeviceBehaviour, ReleaseMakesAPlannedRetryStale) {
    SimDevice d;
    d.scheduler->hold(true);
    d.source->failOpens(EBUSY);
    d.startThenSeize();
    ASSERT_TRUE(waitFor([&] { return d.logs.contains("takeover failed; automatic retry 1 of 6 in 2.0 s"); }));
    EXPECT_TRUE(waitFor([&] {
        auto text = d.device->state().errorMessage();
        return text && text->ends_with(": 0xE00002C5 exclusive access: another app holds the keypad");
    }));
    d.device->release();
    d.source->failOpens(std::nullopt);
    d.scheduler->runHeld();
    d.scheduler->sync();
    KeypadDeviceTestAccess::syncLifecycle(*d.device);
    EXPECT_FALSE(d.logs.contains("retrying takeover"));
    EXPECT_FALSE(d.device->state().isSeized());
}

// Takeover steps, releases, emergency releases and stall recovery hold no lock while they
// log or tear down, so a log handler may call back in. A call back in on the thread doing
// the work leaves the ending to that work; one from another thread waits for it. Either
// way each call returns and the keypad is rolled back exactly once. The lock and request
// waits are a minute long (fastTiming): a call stuck behind a held lock would not return
// within the test's wait, and a wait that ran out would log that it did.
TEST(KeypadDeviceBehaviour, LogHandlerMayCallBackInDuringAnyWork) {
    enum class Work { takeover, release, emergency, stall, keepAlive };
    enum class Order { handlerFirst, releasedFirst };
    struct Case {
        const char* name;
        Work work;
        // The line (its beginning) on which the handler calls back in.
        std::string line;
        std::function<void(KeypadDevice&, std::thread&)> reenter;
        Order order;
        // Both page buttons were diverted before the call back in.
        bool fullTakeover = true;
        // Stall recovery starts before the call back in.
        bool recovers = true;
    };
    const auto release = [](KeypadDevice& device, std::thread&) { device.release(); };
    const auto emergency = [](KeypadDevice& device, std::thread&) { device.emergencyRelease(); };
    // Returns once the other thread waits for the work in progress to end.
    const auto emergencyElsewhere = [](KeypadDevice& device, std::thread& other) {
        other = std::thread([&device] { device.emergencyRelease(); });
        ASSERT_TRUE(waitFor([&] { return KeypadDeviceTestAccess::waitingForWork(device) == 1; }));
    };
    const std::string diverted = "page button 0x01A1 diverted";
    const std::string restored = "page button 0x01A1: restore verified";
    const std::string stalled = "keypad stopped accepting images; ending takeover";
    const std::string keepAliveFailed = "keepalive failed";
    // Logged by the writer's thread as it stops.
    const std::string writerStopped = "writer stopped: ";
    const Case cases[] = {
        {"release inside a takeover step", Work::takeover, diverted, release, Order::handlerFirst, false},
        {"emergency release inside a takeover step", Work::takeover, diverted, emergency, Order::handlerFirst, false},
        {"emergency release elsewhere during a takeover step", Work::takeover, diverted, emergencyElsewhere,
         Order::handlerFirst, false},
        {"release inside a release", Work::release, restored, release, Order::handlerFirst},
        {"emergency release inside a release", Work::release, restored, emergency, Order::handlerFirst},
        {"emergency release elsewhere during a release", Work::release, restored, emergencyElsewhere,
         Order::handlerFirst},
        {"release inside an emergency release", Work::emergency, restored, release, Order::handlerFirst},
        {"emergency release inside an emergency release", Work::emergency, restored, emergency,
         Order::handlerFirst},
        {"release as the writer stops", Work::stall, writerStopped, release, Order::releasedFirst, true, false},
        {"emergency release as the writer stops", Work::stall, writerStopped, emergency, Order::releasedFirst, true,
         false},
        {"release as a keep-alive fails", Work::keepAlive, keepAliveFailed, release, Order::releasedFirst},
        {"emergency release as a keep-alive fails", Work::keepAlive, keepAliveFailed, emergency,
         Order::releasedFirst},
        {"release as recovery starts", Work::stall, stalled, release, Order::releasedFirst},
        {"emergency release, then release, as recovery starts", Work::stall, stalled,
         [](KeypadDevice& device, std::thread&) {
             device.emergencyRelease();
             device.release();
         },
         Order::releasedFirst},
        {"release inside the recovery's teardown", Work::stall, restored, release, Order::handlerFirst},
        {"emergency release inside the recovery's teardown", Work::stall, restored, emergency, Order::handlerFirst},
        {"emergency release elsewhere during the recovery's teardown", Work::stall, restored, emergencyElsewhere,
         Order::handlerFirst},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto timing = fastTiming();
        // Keep-alives go unanswered in that case; they fail at once.
        if (c.work == Work::keepAlive) timing.keepAliveRequestTimeout = 0.01;
        SimDevice d({}, true, timing);
        std::thread other;
        std::atomic<bool> reentered{false};
        KeypadDevice* device = d.device.get();
        LogSink* logs = &d.logs;
        d.device->setLogHandler([&c, &reentered, &other, device, logs](const std::string& line) {
            if (!line.starts_with(c.line) || reentered.exchange(true)) return;
            c.reenter(*device, other);
            logs->add("log handler returned");
        });
        if (c.work == Work::takeover) {
            d.startThenSeize();
        } else {
            ASSERT_TRUE(d.startAndSeize());
        }
        switch (c.work) {
            case Work::takeover: break;
            case Work::release: d.device->release(); break;
            case Work::emergency: d.device->emergencyRelease(); break;
            case Work::keepAlive: d.sim->muteFunction(0x0008, 1); break;
            case Work::stall:
                d.sim->answerBusy(22);
                d.device->submit({3, solidJPEG(90, 90, 90), 33});
                break;
        }
        ASSERT_TRUE(waitFor([&] { return d.logs.contains("log handler returned"); }));
        if (other.joinable()) other.join();
        KeypadDeviceTestAccess::syncLifecycle(*d.device);

        const auto lines = d.logs.snapshot();
        auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
        const std::string released = "released (rollback verified)";
        EXPECT_EQ(d.logs.countExact(released), 1);
        EXPECT_EQ(d.logs.countExact(restored), 1);
        EXPECT_EQ(d.logs.countExact("page button 0x01A2: restore verified"), c.fullTakeover ? 1 : 0);
        if (c.order == Order::handlerFirst) {
            EXPECT_LT(at("log handler returned"), at(released));
        }
        if (c.order == Order::releasedFirst) {
            EXPECT_LT(at(released), at("log handler returned"));
        }
        if (c.work == Work::stall) {
            EXPECT_EQ(d.logs.countExact(stalled), c.recovers ? 1 : 0);
        }
        if (c.work == Work::stall && c.recovers) {
            EXPECT_LT(at(stalled), at(released));
        }
        EXPECT_FALSE(d.logs.contains("no second teardown"));
        EXPECT_FALSE(d.logs.contains("lifecycle queue did not finish in time"));
        EXPECT_EQ(d.logs.countExact("seized"), 1);
        EXPECT_TRUE(d.scheduler->delays().empty());
        EXPECT_EQ(d.device->state(), TakeoverState::released());
        EXPECT_FALSE(d.sim->diverted(0x01A1));
        EXPECT_FALSE(d.sim->diverted(0x01A2));
        EXPECT_EQ(d.sim->brightness(), 60);
    }
}

TEST(KeypadDeviceBehaviour, KeepAliveMissingStillTakesOver) {
    KeypadSim::Options options;
    options.keepAlive = false;
    SimDevice d(options);
    ASSERT_TRUE(d.startAndSeize());
    EXPECT_TRUE(d.logs.contains("feature 0x0008 not present"));
    EXPECT_TRUE(d.logs.contains("KEEP_ALIVE missing: the panel may revert to the Logi image after 3 s without frames"));
    EXPECT_EQ(d.device->diagnostics().keepAliveIndex, std::nullopt);
}

TEST(KeypadSimProgram, ServesTheDeviceOverAUnixSocketAndWritesThePanel) {
    vazadar::testing::TempFolder folder("vzsim");
    const auto& dir = folder.path();
    auto socketPath = dir / "keypad.sock";
    auto png = dir / "panel.png";
    auto sim = std::make_shared<KeypadSim>();
    sim->onCommit = [png](const std::array<KeypadSim::Key, 9>& keys) { KeypadSim::writePanelPNG(keys, png); };
    KeypadSimServer server(sim, socketPath);
    ASSERT_TRUE(server.start());
    KeypadSimServer second(std::make_shared<KeypadSim>(), socketPath);
    EXPECT_FALSE(second.start());

    KeypadDevice::Parts parts;
    parts.transport = std::make_shared<HIDRawTransport>(std::make_shared<UnixSocketHIDSource>(socketPath), nullptr);
    parts.timing = fastTiming();
    parts.writerConfig = simConfig();
    parts.systemLog = [](const std::string&) {};
    auto device = KeypadDevice::create(std::move(parts));
    device->start();
    device->seize();
    ASSERT_TRUE(waitFor([&] { return device->state().isSeized(); }));
    device->submitImages(nineImages());
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(png); }));
    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // The simulator hangs up: the keypad goes away and is offered again while the socket stays.
    sim->disconnect();
    ASSERT_TRUE(waitFor([&] { return device->state().is<TakeoverState::Disconnected>(); }));
    ASSERT_TRUE(waitFor([&] { return device->state().isSeized(); }));
    device->stop();
    device.reset();
    server.stop();
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

// The panel picture is drawn off the serving thread: with its drawer stuck on the first
// frame, later images are still acknowledged and committed, and the drawer then catches up
// with the newest frame only.
TEST(KeypadSimProgram, AcknowledgesImagesWhileThePanelIsDrawn) {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::vector<KeypadSimPanel::Keys> drawn;
    auto panel = std::make_shared<KeypadSimPanel>([&](const KeypadSimPanel::Keys& keys) {
        std::unique_lock guard(m);
        drawn.push_back(keys);
        cv.notify_all();
        cv.wait(guard, [&] { return released; });
        return true;
    });
    auto release = [&] {
        std::lock_guard guard(m);
        released = true;
        cv.notify_all();
    };
    SimDevice d;
    d.sim->onCommit = [panel](const KeypadSimPanel::Keys& keys) { panel->post(keys); };
    ASSERT_TRUE(d.startAndSeize());
    d.device->submitImages(nineImages(100));
    {
        std::unique_lock guard(m);
        ASSERT_TRUE(cv.wait_for(guard, std::chrono::seconds(10), [&] { return !drawn.empty(); }));
    }
    const uint64_t before = d.sim->commits();
    const auto red = solidJPEG(250, 10, 10);
    d.device->submitImages(nineImages(200));
    ASSERT_TRUE(waitFor([&] { return d.sim->commits() > before; }));
    d.device->submitImages({{4, red, 300}});
    const bool moved = waitFor([&] { return d.sim->shown()[4].jpeg == red; });
    release();
    ASSERT_TRUE(moved);
    ASSERT_TRUE(panel->waitUntilIdle(2, 10));
    std::lock_guard guard(m);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1][4].jpeg, red);  // the frames in between were never drawn
}

TEST(KeypadDeviceFactory, DevicesAreIndependentAndFindNoKeypadWithoutHardware) {
    auto a = KeypadDeviceFactory::make();
    auto b = KeypadDeviceFactory::make();
    ASSERT_NE(a, b);
    EXPECT_NE(a->writer(), b->writer());
    a->start();
    EXPECT_EQ(a->identity(), std::nullopt);
    EXPECT_EQ(a->state(), TakeoverState::disconnected());
    EXPECT_EQ(a->submit({0, solidJPEG(1, 1, 1), 1}), SubmitResult::notReady);
    a->stop();
    EXPECT_TRUE(waitFor([&] { return a->state() == TakeoverState::disconnected(); }));
}

TEST(KeypadEmergencyRegistry, DeadDevicesAreSkipped) {
    {
        SimDevice d;
        EXPECT_GE(KeypadEmergency::liveCount(), 1u);
    }
    EXPECT_EQ(KeypadEmergency::liveCount(), 0u);
    EXPECT_TRUE(KeypadEmergency::releaseNow());
}

}  // namespace vazadar::test
