// The exit recorder in this process: the files begin and end leave, collect over hand-made
// files, frame resolution, image naming and signal names.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/VazadarTelemetry/ExitFiles.hpp"
#include "tests/VazadarTelemetry/ExitRecorderTestAccess.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::recordIn;
using testing::runIn;
using testing::TempFolder;

constexpr const char* ownID = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
constexpr const char* secondOwnID = "11111111-2222-3333-4444-555555555555";

ExitRecorder::Run sampleRun() {
    ExitRecorder::Run run;
    run.marker = "VazadarCrashCaptureV1";
    run.ver = "1.4.2";
    run.build = "1207";
    run.ed = "standard";
    run.os = "12.5";
    run.images = {
        {ownID, "vazadar", 0x1000, 0x500, true},
        {"99999999-9999-9999-9999-999999999999", "libc.so.6", 0x10000, 0x2000, false},
        {"88888888-8888-8888-8888-888888888888", "other", 0x30000, 0x100, false},
        {secondOwnID, "libhelper.so", 0x20000, 0, true},
        // Overlaps the first image: the first match in the run's order counts.
        {"77777777-7777-7777-7777-777777777777", "libshadow.so", 0x1000, 0x100, false},
    };
    return run;
}

exit_capture_record recordOf(uint8_t kind, uint8_t signal = 0, std::vector<uint64_t> frames = {}) {
    exit_capture_record record{};
    record.magic = exit_capture_magic;
    record.version = exit_capture_version;
    record.kind = kind;
    record.signal = signal;
    record.frame_count = static_cast<uint32_t>(frames.size());
    for (size_t i = 0; i < frames.size() && i < 32; ++i) record.frames[i] = frames[i];
    return record;
}

void writeRecord(const fs::path& folder, const exit_capture_record& record) {
    testing::writeFile(folder / "exit-record.bin",
                       std::string(reinterpret_cast<const char*>(&record), sizeof(record)) +
                           std::string(exit_capture_tag, sizeof(exit_capture_tag)));
}

void writeRun(const fs::path& folder, const ExitRecorder::Run& run) {
    testing::writeFile(folder / "exit-run.json", encodeJSON(toJSON(run)).value());
}

class ExitRecorderTest : public ::testing::Test {
protected:
    void TearDown() override {
        ExitRecorderTestAccess::settle();
        ExitRecorder::end(temp_.path());
    }
    std::optional<ExitRecord> collect(std::optional<TelemetryEnvironment> environment = std::nullopt) {
        return ExitRecorder::collect(temp_.path(), "2024-05-01", environment);
    }
    TempFolder temp_{"recorder"};
};

TEST_F(ExitRecorderTest, CollectTellsHowTheRunEnded) {
    struct Case {
        const char* name;
        exit_capture_record record;
        uint8_t powerOff, debugger, signing;
        std::optional<std::string> reason;  // none: nothing to report
        std::optional<std::string> signal;
        std::optional<int64_t> sig;
    };
    const std::vector<Case> cases{
        {"clean", recordOf(1), 0, 0, 1, std::nullopt, std::nullopt, std::nullopt},
        {"clean after a power-off notice", recordOf(1), 1, 0, 1, std::nullopt, std::nullopt, std::nullopt},
        {"handled SIGTERM", recordOf(2, SIGTERM), 0, 0, 1, "signal", "SIGTERM", 1},
        {"handled SIGTERM during a power-off", recordOf(2, SIGTERM), 1, 1, 2, "system", "SIGTERM", 0},
        {"handled SIGUSR1 has no name", recordOf(2, SIGUSR1), 0, 0, 0, "signal", std::nullopt, std::nullopt},
        {"killed without a mark", recordOf(0), 0, 0, 0, "unknown", std::nullopt, std::nullopt},
        {"killed during a power-off", recordOf(0), 1, 0, 3, "system", std::nullopt, std::nullopt},
        {"a kind of its own", recordOf(9, SIGSEGV), 0, 1, 0, "unknown", std::nullopt, std::nullopt},
        {"crash", recordOf(3, SIGBUS), 1, 0, 0, "crash", "SIGBUS", std::nullopt},
    };
    writeRun(temp_.path(), sampleRun());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = c.record;
        record.power_off = c.powerOff;
        record.debugger = c.debugger;
        record.signing = c.signing;
        writeRecord(temp_.path(), record);
        auto collected = collect(testing::telemetryEnvironment());
        ASSERT_EQ(collected.has_value(), c.reason.has_value());
        if (!collected) continue;
        EXPECT_EQ(collected->reason, *c.reason);
        EXPECT_EQ(collected->signal, c.signal);
        EXPECT_EQ(collected->dbg, c.debugger);
        EXPECT_EQ(collected->sig, c.sig);
        EXPECT_EQ(collected->app, (ExitRecord::App{"1.4.2", "1207", "standard"}));
        EXPECT_EQ(collected->os, "12.5");
        EXPECT_EQ(collected->day, "2024-05-01");
        EXPECT_FALSE(collected->kind.has_value());
        EXPECT_FALSE(collected->src.has_value());
        EXPECT_EQ(collected->id.size(), 16u);
        EXPECT_EQ(collected->id.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST_F(ExitRecorderTest, CollectWithoutAReadableRecordOrRun) {
    // A run whose record is missing or invalid ended without a record: reason unknown, and
    // nothing is known of debugger or signing.
    auto run = sampleRun();
    run.marker = "SomethingElse";  // not compared
    run.build = "12a";             // never reported
    writeRun(temp_.path(), run);
    for (const std::string& recordBytes : {std::string(), std::string(279, '\0')}) {
        fs::remove(temp_ / "exit-record.bin");
        if (!recordBytes.empty()) testing::writeFile(temp_ / "exit-record.bin", recordBytes);
        auto collected = collect();
        ASSERT_TRUE(collected.has_value());
        EXPECT_EQ(collected->reason, "unknown");
        EXPECT_EQ(collected->app, (ExitRecord::App{"1.4.2", std::nullopt, "standard"}));
        EXPECT_FALSE(collected->dbg.has_value());
        EXPECT_FALSE(collected->sig.has_value());
    }

    // No run file, or one that does not decode: only an environment makes a record.
    writeRecord(temp_.path(), recordOf(3, SIGSEGV, {0x1000}));
    for (const char* runBytes : {"", "{\"marker\":\"VazadarCrashCaptureV1\"}", "not json"}) {
        fs::remove(temp_ / "exit-run.json");
        if (*runBytes) testing::writeFile(temp_ / "exit-run.json", runBytes);
        EXPECT_FALSE(collect().has_value());
        auto environment = testing::telemetryEnvironment();
        environment.build = "123456789";
        auto collected = collect(environment);
        ASSERT_TRUE(collected.has_value());
        EXPECT_EQ(collected->reason, "unknown");
        EXPECT_EQ(collected->app, (ExitRecord::App{"1.4.2", std::nullopt, "standard"}));
        EXPECT_EQ(collected->os, "12.5");
        EXPECT_FALSE(collected->dbg.has_value());
        EXPECT_FALSE(collected->frames.has_value());
    }
    // Collect removes nothing.
    EXPECT_TRUE(fs::exists(temp_ / "exit-record.bin"));
}

TEST(ExitRecorderFrames, ResolveAgainstTheRunsImages) {
    using Frame = ExitRecord::Frame;
    auto own = [](int64_t i, uint64_t o) { return Frame{i, o, std::nullopt}; };
    auto lib = [](std::string name) { return Frame{std::nullopt, std::nullopt, std::move(name)}; };
    const auto resolved = ExitRecorderTestAccess::resolveFrames(
        recordOf(3, SIGSEGV, {0x1000, 0x14FF, 0x1500, 0x10010, 0x30000, 0x20000, 0x20001, 0x1004, 0x0}), sampleRun());
    EXPECT_EQ(resolved.frames, (std::vector<Frame>{own(0, 0), own(0, 0x4FF), lib("unknown"), lib("libc.so.6"),
                                                   lib("other"), own(1, 0), lib("unknown"), own(0, 4), lib("unknown")}));
    EXPECT_EQ(resolved.images, (std::vector<ExitRecord::Image>{{ownID, "vazadar", 0x1000}, {secondOwnID, "libhelper.so", 0x20000}}));

    // No images in the run, frames beyond the count, and no frames at all.
    auto noImages = sampleRun();
    noImages.images.clear();
    auto record = recordOf(3, SIGSEGV, {0x1000, 0x1001});
    record.frame_count = 1;
    auto bare = ExitRecorderTestAccess::resolveFrames(record, noImages);
    EXPECT_EQ(bare.frames, std::vector<Frame>{lib("unknown")});
    EXPECT_FALSE(bare.images.has_value());
    auto none = ExitRecorderTestAccess::resolveFrames(recordOf(3, SIGSEGV), sampleRun());
    EXPECT_FALSE(none.frames.has_value());
    EXPECT_FALSE(none.images.has_value());
}

TEST(ExitRecorderNames, ImagesAreNamedOnlyWhenOwnOrSystemLibraries) {
    struct Case {
        std::string path;
        bool own;
        std::string name;
    };
    const std::vector<Case> cases{
        {"/usr/lib/libobjc.A.dylib", false, "libobjc.A.dylib"},
        {"/lib/x86_64-linux-gnu/libc.so.6", false, "libc.so.6"},
        {"/usr/lib64/libm.so.6", false, "libm.so.6"},
        {"/lib64/ld-linux-x86-64.so.2", false, "ld-linux-x86-64.so.2"},
        {"/opt/vazadar/lib/vazadar/libvazadar_x+y_1.so", true, "libvazadar_x+y_1.so"},
        {"/home/someone/.local/bin/vazadar", true, "vazadar"},
        {"/home/someone/libsecret-name.so", false, "other"},
        {"/usr/local/lib/libfoo.so", false, "other"},
        {"/usr/libexec/libfoo.so", false, "other"},
        {"linux-vdso.so.1", false, "other"},
        {"/usr/lib/lib with space.so", false, "other"},
        {"/usr/lib/libé.so", false, "other"},
        {"/usr/lib/" + std::string(64, 'a'), false, std::string(64, 'a')},
        {"/usr/lib/" + std::string(65, 'a'), false, "other"},
        {"/usr/lib/", false, "other"},
        {"", true, "other"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExitRecorder::imageName(c.path, c.own), c.name) << c.path;
}

TEST(ExitRecorderNames, SignalsCarryLinuxNames) {
    const std::vector<std::pair<int32_t, std::optional<std::string_view>>> cases{
        {1, "SIGHUP"},   {2, "SIGINT"},   {3, "SIGQUIT"},  {4, "SIGILL"},        {5, "SIGTRAP"},
        {6, "SIGABRT"},  {7, "SIGBUS"},   {8, "SIGFPE"},   {9, "SIGKILL"},       {10, std::nullopt},
        {11, "SIGSEGV"}, {12, std::nullopt}, {13, "SIGPIPE"}, {14, std::nullopt}, {15, "SIGTERM"},
        {31, "SIGSYS"},  {0, std::nullopt}, {-1, std::nullopt}, {64, std::nullopt},
    };
    for (const auto& [number, name] : cases) EXPECT_EQ(ExitRecorder::signalName(number), name) << number;
}

TEST(ExitRecorderNames, CrashReportImagesAreIdentifiedByBuildIDOrExecutableName) {
    const auto images = sampleRun().images;
    using Identity = ExitRecorder::ImageIdentity;
    const std::optional<std::string> executable = "vazadar";
    EXPECT_EQ(ExitRecorder::imageIdentity("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "whatever", images, executable),
              (Identity{ownID, "vazadar"}));
    EXPECT_EQ(ExitRecorder::imageIdentity("99999999-9999-9999-9999-999999999999", "libc.so.6", images, executable),
              (Identity{std::nullopt, "libc.so.6"}));
    EXPECT_EQ(ExitRecorder::imageIdentity("abcdef00-0000-0000-0000-000000000000", "vazadar", images, executable),
              (Identity{"ABCDEF00-0000-0000-0000-000000000000", "vazadar"}));
    EXPECT_EQ(ExitRecorder::imageIdentity("", "vazadar", images, executable), (Identity{std::nullopt, "other"}));
    EXPECT_EQ(ExitRecorder::imageIdentity("abcdef00-0000-0000-0000-000000000000", "vazadar", images, std::nullopt),
              (Identity{std::nullopt, "other"}));
    EXPECT_EQ(ExitRecorder::imageIdentity("abcdef00-0000-0000-0000-000000000000", "libx.so", images, executable),
              (Identity{std::nullopt, "other"}));

    const std::vector<uint8_t> bytes{0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71,
                                     0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};
    EXPECT_EQ(ExitRecorder::uuidString(bytes), ownID);
    EXPECT_EQ(ExitRecorder::uuidString(std::span(bytes).first(15)), "");
}

TEST(ExitRecorderImages, TheExecutableComesFirstAndIsTheOnlyOwnImage) {
    const auto images = ExitRecorder::loadedImages();
    ASSERT_GT(images.size(), 1u);
    const auto& own = images.front();
    EXPECT_TRUE(own.own);
    EXPECT_EQ(own.name, "VazadarTelemetryTests");
    EXPECT_NE(own.id, "00000000-0000-0000-0000-000000000000") << "the link keeps the build id";
    EXPECT_EQ(ExitRecorderTestAccess::ownImage(), own);
    bool libc = false;
    for (size_t i = 1; i < images.size(); ++i) {
        EXPECT_FALSE(images[i].own) << images[i].name;
        libc = libc || images[i].name == "libc.so.6";
    }
    EXPECT_TRUE(libc);
}

TEST_F(ExitRecorderTest, BeginLeavesTheRunAndAnOpenRecordAndEndRemovesBoth) {
    ExitRecorder::begin(temp_.path(), testing::telemetryEnvironment(), "standard");
    EXPECT_EQ(testing::permissionsOf(temp_ / "exit-run.json"), 0600u);
    EXPECT_EQ(testing::permissionsOf(temp_ / "exit-record.bin"), 0600u);
    EXPECT_EQ(recordIn(temp_.path()).kind, exit_capture_kind_running);
    ExitRecorderTestAccess::settle();

    const auto run = runIn(temp_.path());
    EXPECT_EQ(run.marker, "VazadarCrashCaptureV1");
    EXPECT_EQ(run.ver, "1.4.2");
    EXPECT_EQ(run.build, "1207");
    EXPECT_EQ(run.ed, "standard");
    EXPECT_EQ(run.os, "12.5");
    ASSERT_GT(run.images.size(), 1u) << "the completion lists every image";
    EXPECT_EQ(run.images.front(), ExitRecorderTestAccess::ownImage());

    ExitRecorder::markTerminationSignal(SIGINT);
    EXPECT_EQ(recordIn(temp_.path()).kind, exit_capture_kind_signal);
    auto collected = collect();
    ASSERT_TRUE(collected.has_value());
    EXPECT_EQ(collected->signal, "SIGINT");

    ExitRecorder::end(temp_.path());
    EXPECT_FALSE(fs::exists(temp_ / "exit-run.json"));
    EXPECT_FALSE(fs::exists(temp_ / "exit-record.bin"));
    ExitRecorder::markCleanExit();
    ExitRecorder::markPowerOff();
    EXPECT_FALSE(fs::exists(temp_ / "exit-record.bin"));
}

TEST_F(ExitRecorderTest, OnlyReleaseBuildNumbersAreKept) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"12345678", "12345678"}, {"1", "1"}, {"123456789", std::nullopt}, {"12a", std::nullopt},
        {"", std::nullopt},       {"dev", std::nullopt}};
    for (const auto& [build, kept] : cases) {
        auto environment = testing::telemetryEnvironment();
        environment.build = build;
        ExitRecorder::begin(temp_.path(), environment, "standard");
        EXPECT_EQ(runIn(temp_.path()).build, kept) << build;
        ExitRecorderTestAccess::settle();
        ExitRecorder::end(temp_.path());
        fs::remove(temp_ / "exit-run.json");
        // Without a run file the environment's build goes through the same rule.
        EXPECT_EQ(collect(environment)->app.build, kept) << build;
    }
}

TEST_F(ExitRecorderTest, AnEndBeforeTheCompletionKeepsTheRunFileAway) {
    std::promise<void> release;
    ExitRecorderTestAccess::onCompletionQueue([gate = release.get_future().share()] { gate.wait(); });
    ExitRecorder::begin(temp_.path(), testing::telemetryEnvironment(), "standard");
    ASSERT_TRUE(fs::exists(temp_ / "exit-run.json"));
    ExitRecorder::end(temp_.path());
    release.set_value();
    ExitRecorderTestAccess::settle();
    EXPECT_FALSE(fs::exists(temp_ / "exit-run.json"));
    EXPECT_FALSE(fs::exists(temp_ / "exit-record.bin"));
}

TEST_F(ExitRecorderTest, AStaleCompletionNeverWritesAnOlderRun) {
    std::promise<void> release;
    ExitRecorderTestAccess::onCompletionQueue([gate = release.get_future().share()] { gate.wait(); });
    auto first = testing::telemetryEnvironment();
    first.appVersion = "1.0.0";
    ExitRecorder::begin(temp_.path(), first, "standard");
    // Between the first run's completion and the second's.
    std::promise<ExitRecorder::Run> between;
    ExitRecorderTestAccess::onCompletionQueue([&] { between.set_value(runIn(temp_.path())); });
    auto second = testing::telemetryEnvironment();
    second.appVersion = "2.0.0";
    ExitRecorder::begin(temp_.path(), second, "standard");
    release.set_value();
    ExitRecorderTestAccess::settle();

    const auto seen = between.get_future().get();
    EXPECT_EQ(seen.ver, "2.0.0");
    EXPECT_EQ(seen.images.size(), 1u) << "still the second run's first file";
    const auto final = runIn(temp_.path());
    EXPECT_EQ(final.ver, "2.0.0");
    EXPECT_GT(final.images.size(), 1u);
}

TEST_F(ExitRecorderTest, TheSigningCheckRunsOnceAProcess) {
    ExitRecorderTestAccess::forgetSigningCheck();
    std::atomic<int> checks{0};
    auto check = [&]() -> std::optional<bool> {
        ++checks;
        return false;
    };
    ExitRecorder::begin(temp_.path(), testing::telemetryEnvironment(), "standard", check);
    ExitRecorderTestAccess::settle();
    EXPECT_EQ(recordIn(temp_.path()).signing, 2);
    EXPECT_EQ(collect()->sig, 0);

    ExitRecorder::begin(temp_.path(), testing::telemetryEnvironment(), "standard", check);
    ExitRecorderTestAccess::settle();
    EXPECT_EQ(checks.load(), 1);
    EXPECT_EQ(recordIn(temp_.path()).signing, 0) << "a fresh record, not checked again";
    EXPECT_FALSE(collect()->sig.has_value());

    // A check that cannot run leaves the status 0.
    ExitRecorderTestAccess::forgetSigningCheck();
    ExitRecorder::begin(temp_.path(), testing::telemetryEnvironment(), "standard",
                        [] { return std::optional<bool>(); });
    ExitRecorderTestAccess::settle();
    EXPECT_EQ(recordIn(temp_.path()).signing, 0);
}

TEST_F(ExitRecorderTest, BeginIntoAFolderItCannotMakeLeavesNothing) {
    testing::writeFile(temp_ / "blocked", "a file where the folder should be");
    ExitRecorder::begin(temp_ / "blocked", testing::telemetryEnvironment(), "standard");
    EXPECT_FALSE(fs::exists(temp_ / "blocked" / "exit-run.json"));
    EXPECT_TRUE(ExitRecorderTestAccess::removeIfPresent(temp_ / "missing"));
}

}  // namespace
}  // namespace vazadar
