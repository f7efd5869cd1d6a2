// The exit capture in this process: the record file, the marks, the handlers it installs and the
// image queries. Crashes themselves run in child processes (tests/VazadarTelemetry).
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/Crash/ExitCaptureState.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

exit_capture_record validRecord() {
    exit_capture_record record{};
    record.magic = exit_capture_magic;
    record.version = exit_capture_version;
    return record;
}

std::string bytesOf(const exit_capture_record& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

exit_capture_record recordIn(const fs::path& path) {
    const std::string bytes = testing::readFile(path);
    exit_capture_record record{};
    if (bytes.size() >= sizeof(record)) std::memcpy(&record, bytes.data(), sizeof(record));
    return record;
}

class ExitCaptureTest : public ::testing::Test {
protected:
    void TearDown() override { exit_capture_close(); }
    TempFolder temp_{"capture"};
};

TEST(ExitCaptureHandler, CallsOnlyAsyncSignalSafeFunctions) {
    ProcessRunRequest request;
    request.executable = "/usr/bin/nm";
    request.arguments = {"-u", testing::platformLibrary().string()};
    auto listed = ProcessRunner::runBlocking(request);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->status, 0) << listed->stderr;

    // nm lists each member of the archive as "<member>:" followed by its undefined symbols.
    std::vector<std::string> undefined;
    bool inHandler = false, found = false;
    std::istringstream lines(listed->stdout);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == ':') {
            inHandler = line == "ExitCaptureSignalHandler.cpp.o:";
            found = found || inHandler;
            continue;
        }
        if (!inHandler || line.empty()) continue;
        undefined.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    ASSERT_TRUE(found) << listed->stdout;

    const std::set<std::string> allowed{"pwrite", "pwrite64", "raise", "sigaction", "process_vm_readv", "getpid",
                                        "open", "open64", "read", "close", "__errno_location", "memset", "memcpy"};
    for (const auto& symbol : undefined) {
        // Sanitizer builds add their own instrumentation calls.
        if (symbol.starts_with("__asan_") || symbol.starts_with("__ubsan_") || symbol.starts_with("__tsan_") ||
            symbol.starts_with("__sanitizer_"))
            continue;
        EXPECT_TRUE(allowed.contains(symbol)) << symbol << " is called on the signal handler's path";
    }
}

TEST_F(ExitCaptureTest, ReadAcceptsOnlyWholeRecordsOfItsOwnFormat) {
    auto tooManyFrames = validRecord();
    tooManyFrames.kind = exit_capture_kind_crash;
    tooManyFrames.frame_count = 40;
    auto foreign = validRecord();
    foreign.magic = 0x3252584F;
    auto laterVersion = validRecord();
    laterVersion.version = 2;

    struct Case {
        const char* name;
        std::string bytes;
        bool reads;
        uint32_t frameCount;
    };
    const std::vector<Case> cases{
        {"a record without its tag", bytesOf(validRecord()), true, 0},
        {"a frame count of 40", bytesOf(tooManyFrames) + std::string(exit_capture_tag, sizeof(exit_capture_tag)), true,
         32},
        {"279 bytes", bytesOf(validRecord()).substr(0, 279), false, 0},
        {"another magic", bytesOf(foreign), false, 0},
        {"version 2", bytesOf(laterVersion), false, 0},
        {"empty", "", false, 0},
    };
    for (const auto& c : cases) {
        const fs::path path = temp_ / "exit-record.bin";
        testing::writeFile(path, c.bytes);
        exit_capture_record read{};
        read.kind = 99;
        const int result = exit_capture_read(path.c_str(), &read);
        EXPECT_EQ(result == 0, c.reads) << c.name;
        if (c.reads) {
            EXPECT_EQ(read.frame_count, c.frameCount) << c.name;
        } else {
            EXPECT_EQ(read.kind, 99) << c.name << ": the caller's record is left alone";
        }
    }
    exit_capture_record read{};
    EXPECT_EQ(exit_capture_read((temp_ / "missing.bin").c_str(), &read), -1);
    EXPECT_EQ(exit_capture_read(nullptr, &read), -1);
}

TEST_F(ExitCaptureTest, InstallReplacesALinkAndInstallsTheHandlersOnce) {
    const fs::path path = temp_ / "exit-record.bin";
    const fs::path victim = temp_ / "victim";
    testing::writeFile(victim, "keep");
    fs::create_symlink(victim, path);

    ASSERT_EQ(exit_capture_install(path.c_str()), 0);
    EXPECT_EQ(testing::readFile(victim), "keep");
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(testing::permissionsOf(path), 0600u);
    const std::string bytes = testing::readFile(path);
    ASSERT_EQ(bytes.size(), exit_capture_file_size);
    EXPECT_EQ(bytes.substr(0, 4), "OXR1");
    EXPECT_EQ(bytes.substr(280), std::string("VazadarCrashHandlerV1\0", 22));
    EXPECT_EQ(recordIn(path).kind, exit_capture_kind_running);

    exit_capture_mark_clean();
    EXPECT_EQ(recordIn(path).kind, exit_capture_kind_clean);
    ASSERT_EQ(exit_capture_install(path.c_str()), 0);
    EXPECT_EQ(recordIn(path).kind, exit_capture_kind_running) << "a fresh record";

    // One set of handlers: the action saved for each signal is never our own handler, which
    // would send a crash round in circles.
    for (size_t i = 0; i < exit_capture_fatal_signal_count; ++i) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(exit_capture_fatal_signals[i], nullptr, &current), 0);
        EXPECT_EQ(current.sa_sigaction, &exit_capture_on_signal) << exit_capture_fatal_signals[i];
        EXPECT_EQ(current.sa_flags & (SA_SIGINFO | SA_NODEFER | SA_ONSTACK), SA_SIGINFO | SA_NODEFER | SA_ONSTACK);
        EXPECT_NE(exitCaptureState.previous[i].sa_sigaction, &exit_capture_on_signal) << exit_capture_fatal_signals[i];
    }
    stack_t alternate{};
    ASSERT_EQ(sigaltstack(nullptr, &alternate), 0);
    EXPECT_EQ(alternate.ss_size, 65536u);
}

TEST_F(ExitCaptureTest, MarksUpdateTheOpenRecordUntilItIsClosed) {
    const fs::path path = temp_ / "exit-record.bin";
    ASSERT_EQ(exit_capture_install(path.c_str()), 0);

    exit_capture_mark_power_off();
    auto record = recordIn(path);
    EXPECT_EQ(record.power_off, 1);
    EXPECT_EQ(record.kind, exit_capture_kind_running) << "the power-off flag keeps the kind";

    exit_capture_mark_signal(0x10F);  // the low 8 bits: SIGTERM
    exit_capture_set_signing(2);
    record = recordIn(path);
    EXPECT_EQ(record.kind, exit_capture_kind_signal);
    EXPECT_EQ(record.signal, SIGTERM);
    EXPECT_EQ(record.power_off, 1);
    EXPECT_EQ(record.signing, 2);

    // A failed install leaves the open record and its file in place.
    EXPECT_EQ(exit_capture_install((temp_ / "missing" / "exit-record.bin").c_str()), -1);
    EXPECT_EQ(exit_capture_install(nullptr), -1);
    exit_capture_mark_clean();
    EXPECT_EQ(recordIn(path).kind, exit_capture_kind_clean);

    exit_capture_close();
    const std::string closed = testing::readFile(path);
    exit_capture_mark_signal(SIGINT);
    exit_capture_mark_power_off();
    exit_capture_set_signing(1);
    exit_capture_mark_clean();
    EXPECT_EQ(testing::readFile(path), closed);
}

void functionInThisProgram() {}

TEST(ExitCaptureImages, DescribeTheExecutableFirstWithItsBuildID) {
    const size_t count = exit_capture_image_count();
    ASSERT_GT(count, 1u);

    uint64_t header = 0, size = 0;
    uint8_t uuid[16];
    char path[4096];
    ASSERT_EQ(exit_capture_image_info(0, &header, &size, uuid, path, sizeof(path)), 0);
    EXPECT_EQ(fs::path(path), fs::read_symlink("/proc/self/exe"));
    // Our link keeps the build id.
    EXPECT_NE(std::vector<uint8_t>(uuid, uuid + 16), std::vector<uint8_t>(16, 0));
    const auto code = reinterpret_cast<uint64_t>(&functionInThisProgram);
    EXPECT_LE(header, code);
    EXPECT_LT(code - header, size) << "the executable's code lies inside its text span";

    // The C library is among the images, by the path the loader opened it with.
    bool libc = false;
    for (size_t i = 1; i < count; ++i) {
        ASSERT_EQ(exit_capture_image_info(i, &header, &size, uuid, path, sizeof(path)), 0);
        const auto strlenAddress = reinterpret_cast<uint64_t>(&std::strlen);
        if (fs::path(path).filename() == "libc.so.6") {
            libc = true;
            EXPECT_LE(header, strlenAddress);
            EXPECT_LT(strlenAddress - header, size);
        }
    }
    EXPECT_TRUE(libc);

    EXPECT_EQ(exit_capture_image_info(count, &header, &size, uuid, path, sizeof(path)), -1);
    // A short path buffer truncates.
    char shortPath[4];
    ASSERT_EQ(exit_capture_image_info(0, nullptr, nullptr, nullptr, shortPath, sizeof(shortPath)), 0);
    EXPECT_EQ(std::strlen(shortPath), 3u);
}

}  // namespace
}  // namespace vazadar
