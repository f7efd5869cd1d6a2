#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <fstream>
#include <thread>

#include "VazadarDevice/Transport/HIDPPClient.hpp"
#include "VazadarDevice/Transport/HIDTrace.hpp"
#include "VazadarDevice/Writer/HandoverImages.hpp"
#include "VazadarDevice/Transport/HexDump.hpp"
#include "VazadarDevice/Transport/HIDDeviceSource.hpp"
#include "VazadarDevice/Writer/ImageReports.hpp"
#include "VazadarDevice/Keypad/KeypadInputReport.hpp"
#include "VazadarDevice/Keypad/KeypadProblem.hpp"
#include "VazadarDevice/Transport/SystemRecoveryScheduler.hpp"
#include "VazadarDevice/Transport/USBDevfsReenumerator.hpp"
#include "VazadarDevice/Transport/LogiControlBusWake.hpp"
#include "VazadarDevice/Keypad/PressTracker.hpp"
#include "VazadarDevice/Keypad/RepeatedLogThrottle.hpp"
#include "tests/VazadarDevice/SimFixture.hpp"
#include "tests/support/TempFolder.hpp"
#include "VazadarDevice/Writer/SubmittedKeyImageValidation.hpp"
#include "VazadarDevice/Transport/TransportError.hpp"

namespace vazadar::test {

TEST(ImageReports, LayoutAndCounts) {
    std::vector<uint8_t> jpeg(4075, 0xAB);
    auto one = makeImageReports(jpeg, false, keyFrame(0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), 4095u);
    EXPECT_EQ(one[0][4], 0xE1);
    EXPECT_EQ(hexDump(std::span(one[0]).subspan(17, 3), 3), "00 0F EB");
    EXPECT_EQ(one[0][4094], 0xAB);

    jpeg.push_back(0xCD);
    auto two = makeImageReports(jpeg, true, keyFrame(8));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0][4], 0xA1);
    EXPECT_EQ(two[1][4], 0x62);
    EXPECT_EQ(two[0][6], 0x01);
    EXPECT_EQ(two[1][5], 0xCD);
    EXPECT_EQ(two[1][6], 0x00);
    EXPECT_EQ(hexDump(std::span(two[0]).subspan(9, 8), 8), "01 53 01 42 00 76 00 76");

    EXPECT_EQ(imageReportCount(8165), 2u);
    EXPECT_EQ(imageReportCount(8166), 3u);
}

TEST(InputReports, Classification) {
    InputIndices indices{3, 5};
    using R = KeypadInputReport;
    struct Case {
        std::vector<uint8_t> bytes;
        R expected;
    };
    std::vector<Case> cases = {
        {{0x13, 0xFF, 0x02, 0x00, 0x00, 0x01, 0x05, 0x00, 0x07}, {R::Keys{{4}}}},
        {{0x13, 0xFF, 0x02, 0x00, 0x00, 0x01, 0x0A, 0x02}, {R::Keys{{1}}}},
        {{0x13, 0xFF, 0x02, 0x00, 0x00, 0x02, 0x05}, {R::Ignored{}}},
        {{0x13, 0xFF, 0x02, 0x2B, 0x21, 0x00}, {R::Ack{AckStatus::unknown(0, 0)}}},
        {{0x13, 0xFF, 0x02, 0x2B, 0x21, 0xFB, 0x07}, {R::Ack{AckStatus::busy()}}},
        {{0x13, 0xFF, 0x02, 0x2B, 0x21, 0x01, 0x01}, {R::Ack{AckStatus::held()}}},
        {{0x13, 0xFF, 0x02, 0x2B, 0x21, 0x00, 0x01}, {R::Ack{AckStatus::committed()}}},
        {{0x13, 0xFF, 0x02, 0x2B, 0x21, 0x02, 0x09}, {R::Ack{AckStatus::unknown(2, 9)}}},
        {{0x13, 0xFF, 0x02, 0x10, 0x00, 0xA1}, {R::DisplayStatus{0xA1}}},
        {{0x11, 0xFF, 0x03, 0x00}, {R::KeepAliveExpired{}}},
        {{0x11, 0xFF, 0x05, 0x00, 0x01, 0xA2, 0x01, 0xA1, 0x01}, {R::Pages{{PageButton::left, PageButton::right}}}},
        {{0x11, 0xFF, 0x07, 0x1E, 0x00}, {R::StaleReply{}}},
        {{0x11, 0xFF, 0xFF, 0x03, 0x1E, 0x05}, {R::StaleReply{}}},
        {{0x11, 0xFF, 0x07, 0x00}, {R::Ignored{}}},
        {{0x12, 0xFF, 0x02, 0x00}, {R::Ignored{}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(classifyInputReport(cases[i].bytes, indices), cases[i].expected) << i;
    EXPECT_EQ(classifyInputReport({0x11, 0xFF, 0x03, 0x00}, InputIndices{}), (R{R::Ignored{}}));
}

TEST(InputReports, PressTrackerOrdersReleasesFirst) {
    PressTracker p;
    using E = KeypadInputEvent;
    EXPECT_EQ(p.update(std::set<int>{1, 4}), (std::vector<E>{E::keyDown(1), E::keyDown(4)}));
    EXPECT_EQ(p.update(std::set<int>{4, 7}), (std::vector<E>{E::keyUp(1), E::keyDown(7)}));
    EXPECT_TRUE(p.update(std::set<int>{4, 7}).empty());
    p.update(std::set<PageButton>{PageButton::left, PageButton::right});
    EXPECT_EQ(p.update(std::set<PageButton>{}), (std::vector<E>{E::pageUp(PageButton::left), E::pageUp(PageButton::right)}));
}

TEST(HIDPPClient, RepliesErrorsTimeoutsAndCancel) {
    std::mutex m;
    std::vector<std::vector<uint8_t>> written;
    std::shared_ptr<HIDPPClient> client;
    std::function<void(const std::vector<uint8_t>&)> responder;
    std::vector<std::thread> replies;
    client = std::make_shared<HIDPPClient>([&](const std::vector<uint8_t>& r) -> std::expected<void, TransportError> {
        {
            std::lock_guard g(m);
            written.push_back(r);
        }
        if (responder) replies.emplace_back([r, reply = responder] { reply(r); });
        return {};
    });
    std::vector<std::string> logs;
    client->log = [&](const std::string& l) { logs.push_back(l); };

    responder = [&](std::vector<uint8_t> r) {
        r[4] = 0x42;
        auto other = r;
        other[3] = 0x1F;  // another software id is not taken
        EXPECT_FALSE(client->handleInputReport(other));
        client->handleInputReport(r);
    };
    auto ok = client->call(0x00, 0, {0x00, 0x08, 0x00}, 0, std::nullopt, 1.0);
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)[4], 0x42);

    responder = [&](const std::vector<uint8_t>& r) {
        client->handleInputReport({0x11, 0xFF, 0xFF, r[2], r[3], 0x02, 0, 0});
    };
    auto err = client->call(0x05, 2, {0x01, 0xA1}, 0, std::nullopt, 1.0);
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error().description(), "device error INVALID_ARGUMENT");

    responder = nullptr;
    written.clear();
    auto timeout = client->call(0x03, 1, {0x0B, 0xB8}, 1, std::nullopt, 0.02);
    ASSERT_FALSE(timeout);
    EXPECT_EQ(timeout.error().kind, HIDPPError::Kind::timeout);
    EXPECT_EQ(written.size(), 2u);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[logs.size() - 2], "HID++ timeout feat 0x03 fn 1 (attempt 1)");
    EXPECT_EQ(logs.back(), "HID++ timeout feat 0x03 fn 1 (attempt 2)");

    // A call that would wait a day ends as soon as it is cancelled.
    auto stale = client->generation();
    const size_t before = [&] {
        std::lock_guard g(m);
        return written.size();
    }();
    std::thread canceller([&] {
        waitFor([&] {
            std::lock_guard g(m);
            return written.size() > before;
        });
        client->cancel();
    });
    auto cancelled = client->call(0x03, 1, {}, 0, std::nullopt, 24 * 3600.0);
    canceller.join();
    EXPECT_EQ(cancelled.error().kind, HIDPPError::Kind::cancelled);
    EXPECT_EQ(client->call(0x03, 1, {}, 0, stale, 1.0).error().kind, HIDPPError::Kind::cancelled);

    for (auto& t : replies) t.join();
    auto report = HIDPPClient::makeLongReport(0x07, 3, std::vector<uint8_t>(20, 0x99));
    EXPECT_EQ(report.size(), 20u);
    EXPECT_EQ(report[3], 0x3E);
    EXPECT_EQ(report[19], 0x99);
}

// Time-out lines are logged with the request lock free: a log handler may make a request.
TEST(HIDPPClient, LogHandlerMayMakeARequest) {
    std::shared_ptr<HIDPPClient> client;
    std::vector<std::thread> replies;
    // Feature 0x07 answers; anything else is never answered.
    client = std::make_shared<HIDPPClient>([&](const std::vector<uint8_t>& r) -> std::expected<void, TransportError> {
        if (r[2] == 0x07) replies.emplace_back([&client, r] { client->handleInputReport(r); });
        return {};
    });
    std::optional<HIDPPClient::Result> inner;
    client->log = [&](const std::string& line) {
        if (line.starts_with("HID++ timeout feat 0x03") && !inner)
            inner = client->call(0x07, 1, {}, 0, std::nullopt, neverTimesOut);
    };
    auto outer = client->call(0x03, 1, {}, 0, std::nullopt, 0.01);
    for (auto& t : replies) t.join();
    EXPECT_EQ(outer.error().kind, HIDPPError::Kind::timeout);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->has_value());
}

TEST(SubmittedKeyImageValidation, RefusalTexts) {
    using V = SubmittedKeyImageValidation;
    EXPECT_EQ(V::structureError(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}), "malformed JPEG");
    EXPECT_EQ(V::structureError(std::vector<uint8_t>{0xFF, 0xD8, 0x00}), "incomplete JPEG");
    EXPECT_EQ(V::structureError(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0x00, 0xFF, 0xD9}),
              "malformed JPEG segment");
    EXPECT_EQ(V::structureError(solidJPEG(1, 2, 3, 120, 118)), "JPEG dimensions 120x118, expected 118x118");
    auto good = solidJPEG(10, 200, 30);
    EXPECT_EQ(V::structureError(good), std::nullopt);
    auto progressive = good;
    for (size_t i = 2; i + 1 < progressive.size(); ++i)
        if (progressive[i] == 0xFF && progressive[i + 1] == 0xC0) {
            progressive[i + 1] = 0xC2;
            break;
        }
    EXPECT_EQ(V::structureError(progressive), "JPEG is not 8-bit baseline");
    auto truncated = good;
    size_t scan = 0;
    for (size_t i = 2; i + 1 < truncated.size(); ++i)
        if (truncated[i] == 0xFF && truncated[i + 1] == 0xDA) scan = i;
    ASSERT_GT(scan, 0u);
    truncated.erase(truncated.begin() + static_cast<std::ptrdiff_t>(scan + 16), truncated.end() - 2);
    EXPECT_EQ(V::structureError(truncated), "malformed JPEG");
    EXPECT_EQ(FrameWriter::validateKeyImage({4, std::vector<uint8_t>(4076, 0), 1}, 4075), "key 4: JPEG 4076 B > 4075 B");
}

TEST(RepeatedLogThrottle, RunsSummariesAndStops) {
    auto t0 = std::chrono::system_clock::time_point(std::chrono::seconds(1769850902));
    auto now = t0;
    std::vector<std::string> lines;
    RepeatedLogThrottle throttle("ack timeout", 0, [&] { return now; }, [&](const std::string& l) { lines.push_back(l); });
    for (int s = 0; s <= 120; ++s) {
        now = t0 + std::chrono::seconds(s);
        throttle.record("a", "first");
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_EQ(lines[1], "ack timeout repeated 60 times since 2026-01-31T09:15:02.000Z");
    EXPECT_EQ(lines[2], "ack timeout repeated 60 times since 2026-01-31T09:16:02.000Z");
    throttle.record("b", "second");
    EXPECT_EQ(lines[3], "ack timeout stopped (repeated 120 times since 2026-01-31T09:15:02.000Z)");
    EXPECT_EQ(lines[4], "second");
    throttle.flush();
    EXPECT_EQ(lines[5], "ack timeout stopped");
    throttle.flush();
    EXPECT_EQ(lines.size(), 6u);
}

TEST(TransportError, DescriptionsAndProblems) {
    EXPECT_EQ(TransportError::describe(TransportError::exclusiveAccess), "0xE00002C5 exclusive access: another app holds the keypad");
    EXPECT_EQ(TransportError::codeForErrno(EACCES), TransportError::notPermitted);
    EXPECT_EQ(TransportError::codeForErrno(EWOULDBLOCK), TransportError::exclusiveAccess);
    EXPECT_EQ(TransportError::codeForErrno(ENODEV), TransportError::noDevice);
    EXPECT_NE((TransportError{1, "a"}), (TransportError{1, "b"}));

    KeypadProblem problem;
    problem.update(TakeoverState::error("Could not take over the keypad: " + TransportError::describe(TransportError::exclusiveAccess)));
    EXPECT_FALSE(problem.notPermitted);
    EXPECT_EQ(problem.message, std::string(KeypadProblem::busyMessage));
    problem.update(TakeoverState::error("Could not take over the keypad: " + TransportError::describe(TransportError::notPermitted)));
    EXPECT_TRUE(problem.notPermitted);
    problem.update(TakeoverState::seizing());
    EXPECT_TRUE(problem.notPermitted);
    problem.update(TakeoverState::seized());
    EXPECT_EQ(problem, KeypadProblem{});
    problem.update(TakeoverState::error("Keypad did not answer the KEEP_ALIVE lookup"));
    EXPECT_EQ(problem, KeypadProblem{});
}

TEST(HIDDeviceSource, UsagePairsFromReportDescriptor) {
    // Usage Page (0xFF43), Usage (0x1A10), Collection (Application), End Collection,
    // Usage Page (Generic Desktop), Usage (Keyboard), Collection (Application), End.
    std::vector<uint8_t> descriptor = {0x06, 0x43, 0xFF, 0x0A, 0x10, 0x1A, 0xA1, 0x01, 0xA1, 0x02, 0xC0, 0xC0,
                                       0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};
    auto pairs = hidUsagePairs(descriptor);
    EXPECT_EQ(pairs, (std::vector<HIDUsagePair>{{0xFF43, 0x1A10}, {0x01, 0x06}}));
    HIDInterfaceInfo info;
    info.vendorID = DeviceIdentity::logitechVendorID;
    info.productID = DeviceIdentity::mxCreativeKeypadProductID;
    info.usagePairs = pairs;
    EXPECT_TRUE(isKeypadVendorInterface(info));
    info.productID = 0x10000;
    EXPECT_FALSE(isKeypadVendorInterface(info));
    info.productID = 0xC355;
    info.usagePairs = {{0x01, 0x06}};
    EXPECT_FALSE(isKeypadVendorInterface(info));
}

TEST(HIDTrace, AnnotatesImagesAndRotatesPrivateFiles) {
    vazadar::testing::TempFolder folder("vz-trace");
    const auto& dir = folder.path();
    std::filesystem::create_directories(dir / "logs");
    // Rings of six earlier runs, oldest first; the two oldest go.
    for (int run = 0; run < 6; ++run) {
        for (int n = 0; n < 2; ++n) {
            auto old = dir / "logs" / ("hid-trace-100" + std::to_string(run) + "-1-OLD-" + std::to_string(n) + ".log");
            std::ofstream(old) << "x";
            std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - run));
        }
    }
    std::ofstream(dir / "logs" / "unrelated.log") << "keep";
    auto trace = HIDTrace::make(dir / "logs", 16384);
    ASSERT_TRUE(trace);
    EXPECT_FALSE(std::filesystem::exists(dir / "logs" / "hid-trace-1000-1-OLD-0.log"));
    EXPECT_FALSE(std::filesystem::exists(dir / "logs" / "hid-trace-1001-1-OLD-1.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "logs" / "hid-trace-1002-1-OLD-0.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "logs" / "hid-trace-1005-1-OLD-1.log"));
    EXPECT_TRUE(std::filesystem::exists(dir / "logs" / "unrelated.log"));
    struct stat st{};
    ASSERT_EQ(::stat((dir / "logs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    auto reports = makeImageReports(std::vector<uint8_t>(4076, 1), false, {181, 164, 118, 118});
    trace->record("output", reports[0], std::nullopt);
    trace->record("output", {0x11, 0xFF, 0x00, 0x0E}, std::nullopt);
    trace->waitUntilFlushed();
    std::ifstream in(trace->paths()[0]);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(first.find("output VLP key=4 image=1 chunk=1/2 bytes=4095"), std::string::npos) << first;
    EXPECT_NE(second.find("output HID++ key=- image=0 chunk=0/0 bytes=4"), std::string::npos) << second;
    ASSERT_EQ(::stat(trace->paths()[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (int i = 0; i < 4; ++i) trace->record("output", reports[0], std::nullopt);
    trace->waitUntilFlushed();
    EXPECT_TRUE(std::filesystem::exists(trace->paths()[1]));
    trace.reset();
}

TEST(HandoverImages, NineKeysWithLogiInTheCentre) {
    const auto& images = handoverFrameImages();
    ASSERT_EQ(images.size(), 9u);
    for (int64_t k = 0; k < 9; ++k) {
        EXPECT_EQ(images[static_cast<size_t>(k)].index, k);
        EXPECT_EQ(images[static_cast<size_t>(k)].contentHash, k == 4 ? -2 : -1);
        EXPECT_EQ(FrameWriter::validateKeyImage(images[static_cast<size_t>(k)], 4075), std::nullopt);
    }
    EXPECT_EQ(images[0].jpeg, images[8].jpeg);
    EXPECT_NE(images[0].jpeg, images[4].jpeg);
}

TEST(LogiControlBusWake, MissingToolAndFailedSteps) {
    std::vector<std::string> lines;
    auto log = [&](const std::string& l) { lines.push_back(l); };
    LogiControlBusWake absent;
    absent.resolveToolPath = [] { return std::string("/nonexistent/LogiPluginServiceTool"); };
    absent.wake(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "LOGI_HANDBACK controlbus skipped/failed: tool not found at '/nonexistent/LogiPluginServiceTool'");

    lines.clear();
    std::vector<std::string> verbs;
    LogiControlBusWake fake;
    fake.resolveToolPath = [] { return std::string("/bin/true"); };
    fake.verifySignature = [](const std::string&) { return LogiControlBusWake::Check{true, "ok"}; };
    fake.runStep = [&](const std::string&, const std::string& verb, double) {
        verbs.push_back(verb);
        return LogiControlBusWake::Check{false, "exit code 3"};
    };
    fake.wake(log);
    EXPECT_EQ(lines, (std::vector<std::string>{"LOGI_HANDBACK controlbus skipped/failed: gotosleep exit code 3"}));
    EXPECT_EQ(verbs, (std::vector<std::string>{"gotosleep"}));
    EXPECT_EQ(LogiControlBusWake::defaultRunStep("/bin/false", "wakeup", 2.5), (LogiControlBusWake::Check{false, "exit code 1"}));
    EXPECT_EQ(LogiControlBusWake::defaultRunStep("/bin/true", "reboot", 2.5).second, "disallowed verb 'reboot'");
}

}  // namespace vazadar::test

namespace vazadar::test {

TEST(USBDevfsReenumerator, RefusesOtherKeypadsAndMissingDevices) {
    USBDevfsReenumerator usb;
    auto other = usb.reenumerate({0x046D, 0xC355, "Other"}, std::string("/sys/devices/pci0000:00/usb1/1-1"));
    EXPECT_EQ(other.error(), (TransportError{TransportError::noDevice, "no keypad connected"}));
    EXPECT_EQ(usb.reenumerate(DeviceIdentity::mxCreativeKeypad(), std::nullopt).error().message, "no keypad connected");
    auto missing = usb.reenumerate(DeviceIdentity::mxCreativeKeypad(), std::string("/sys/devices/nonexistent-keypad"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, TransportError::noDevice);
    EXPECT_EQ(USBDevfsReenumerator::keypadUSBDeviceAbove("/sys/devices/nonexistent-keypad"), std::nullopt);
}

TEST(SystemRecoveryScheduler, RunsLaterOnAnotherThread) {
    SystemRecoveryScheduler scheduler;
    std::promise<std::thread::id> ran;
    auto future = ran.get_future();
    scheduler.schedule(0, [&ran] { ran.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(future.wait_for(testing::defaultWaitDuration), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

}  // namespace vazadar::test
