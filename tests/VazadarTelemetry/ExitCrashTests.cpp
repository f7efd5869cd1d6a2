// Real ends of real processes: a child arms exit recording in a temp folder and then crashes,
// is killed, takes the shell's termination mark or exits; the record it leaves is collected here.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <vector>

#include "VazadarPlatform/Crash/ExitCapture.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/VazadarTelemetry/ExitFiles.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

extern char** environ;

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::runIn;
using testing::TempFolder;

struct Ending {
    // The signal that ended the child, or none when it exited.
    std::optional<int> signal;
    int exitStatus = -1;
};

// Runs the child with `steps` in `folder` and reaps it. A traced child stops at every signal;
// each is passed on, as a debugger would.
Ending runChild(const fs::path& folder, std::vector<std::string> steps) {
    std::vector<std::string> arguments{VAZADAR_EXIT_CAPTURE_CHILD, folder.string()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Under AddressSanitizer its own fault handlers would end the child with a report and a
    // status instead of the signal's default action.
    std::vector<std::string> environment;
    std::string sanitizerOptions = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("ASAN_OPTIONS=")) sanitizerOptions = std::string(variable) + ":";
        else environment.emplace_back(variable);
    }
    environment.push_back(sanitizerOptions + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return {};
        if (WIFSTOPPED(status)) {
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
            continue;
        }
        if (WIFSIGNALED(status)) return {WTERMSIG(status), -1};
        return {std::nullopt, WEXITSTATUS(status)};
    }
}

class ExitCrashTest : public ::testing::Test {
protected:
    std::optional<ExitRecord> collect() {
        return ExitRecorder::collect(temp_.path(), "2024-05-01", testing::telemetryEnvironment());
    }
    // The crash's first frame: the faulting instruction, inside the child's own code; the walk
    // up the stack finds at least its caller there too.
    void expectFaultInOwnCode(const ExitRecord& record) {
        const auto run = runIn(temp_.path());
        ASSERT_FALSE(run.images.empty());
        const auto& own = run.images.front();
        ASSERT_TRUE(own.own);
        ASSERT_TRUE(record.images.has_value() && record.frames.has_value());
        ASSERT_FALSE(record.frames->empty());
        EXPECT_EQ(record.images->front(), (ExitRecord::Image{own.id, "vazadar-exit-capture-child", own.load}));
        const auto& first = record.frames->front();
        EXPECT_EQ(first.i, 0);
        ASSERT_TRUE(first.o.has_value());
        EXPECT_LT(*first.o, own.size) << "the offset lies inside the executable's text";
        EXPECT_FALSE(first.lib.has_value());
        ASSERT_GE(record.frames->size(), 2u);
        const auto& caller = (*record.frames)[1];
        EXPECT_EQ(caller.i, 0);
        ASSERT_TRUE(caller.o.has_value());
        EXPECT_LT(*caller.o, own.size);
        EXPECT_NE(caller.o, first.o);
    }
    TempFolder temp_{"crash"};
};

TEST_F(ExitCrashTest, AFatalSignalIsRecordedAndStillEndsTheProcess) {
    struct Case {
        std::vector<std::string> steps;
        int signal;
        const char* name;
        // The first frame is in the C library rather than our own code.
        bool faultsInLibc;
    };
    const std::vector<Case> cases{
        {{"begin", "settle", "segv"}, SIGSEGV, "SIGSEGV", false},
        {{"begin", "settle", "ill"}, SIGILL, "SIGILL", false},
        {{"begin", "settle", "abort"}, SIGABRT, "SIGABRT", true},
        // A breakpoint leaves the instruction pointer past it: the trap is raised again, never
        // returned from.
        {{"begin", "settle", "trap"}, SIGTRAP, "SIGTRAP", false},
        // A crash before the background completion resolves against the executable alone.
        {{"begin", "segv"}, SIGSEGV, "SIGSEGV", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps.back() + (c.steps.size() == 2 ? " before the completion" : ""));
        const Ending ending = runChild(temp_.path(), c.steps);
        EXPECT_EQ(ending.signal, c.signal) << "the default action still ran";

        exit_capture_record captured{};
        ASSERT_EQ(exit_capture_read((temp_ / "exit-record.bin").c_str(), &captured), 0);
        EXPECT_EQ(captured.kind, exit_capture_kind_crash);
        EXPECT_EQ(captured.signal, c.signal);
        EXPECT_GE(captured.frame_count, 1u);

        auto record = collect();
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->reason, "crash");
        EXPECT_EQ(record->signal, c.name);
        EXPECT_EQ(record->app, (ExitRecord::App{"1.4.2", "1207", "standard"}));
        EXPECT_EQ(record->os, "12.5");
        EXPECT_EQ(record->dbg, 0);
        EXPECT_FALSE(record->src.has_value());
        if (c.faultsInLibc) {
            ASSERT_TRUE(record->frames.has_value());
            EXPECT_EQ(record->frames->front(), (ExitRecord::Frame{std::nullopt, std::nullopt, "libc.so.6"}));
        } else {
            expectFaultInOwnCode(*record);
        }
        if (c.steps.size() == 3) {
            EXPECT_EQ(record->sig, 1) << "the signing check answered after the completion";
        }
    }
}

TEST_F(ExitCrashTest, AFaultOnAnotherThreadWinsOverCleanMarksOnTheMainThread) {
    const Ending ending = runChild(temp_.path(), {"begin", "settle", "thread-segv"});
    EXPECT_EQ(ending.signal, SIGSEGV);
    auto record = collect();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->reason, "crash");
    EXPECT_EQ(record->signal, "SIGSEGV");
    expectFaultInOwnCode(*record);
}

TEST_F(ExitCrashTest, ThePreviousCrashReporterSeesTheFaultAndChangesNothing) {
    // The earlier handler runs on the repeated fault, marks a termination signal and a clean
    // exit, and raises SIGBUS, which reaches our handler a second time.
    const Ending ending = runChild(temp_.path(), {"chain", "begin", "settle", "segv"});
    EXPECT_EQ(ending.signal, SIGBUS);
    auto record = collect();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->reason, "crash");
    EXPECT_EQ(record->signal, "SIGSEGV");
    expectFaultInOwnCode(*record);
}

TEST_F(ExitCrashTest, ACrashUnderATracerNotesTheDebugger) {
    const Ending ending = runChild(temp_.path(), {"traced", "begin", "settle", "segv"});
    EXPECT_EQ(ending.signal, SIGSEGV);
    auto record = collect();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->reason, "crash");
    EXPECT_EQ(record->dbg, 1);
}

TEST_F(ExitCrashTest, EndsWithoutACrashAreTold) {
    struct Case {
        std::vector<std::string> steps;
        std::optional<int> signal;
        std::optional<std::string> reason;  // none: collect finds nothing to report
        std::optional<std::string> signalName;
    };
    const std::vector<Case> cases{
        {{"begin", "settle", "term", "exit"}, std::nullopt, "signal", "SIGTERM"},
        {{"begin", "settle", "poweroff", "term", "exit"}, std::nullopt, "system", "SIGTERM"},
        {{"begin", "settle", "kill"}, SIGKILL, "unknown", std::nullopt},
        {{"begin", "settle", "poweroff", "kill"}, SIGKILL, "system", std::nullopt},
        {{"begin", "settle", "clean", "exit"}, std::nullopt, std::nullopt, std::nullopt},
        {{"begin", "settle", "poweroff", "clean", "exit"}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& step : c.steps) name += step + " ";
        SCOPED_TRACE(name);
        const Ending ending = runChild(temp_.path(), c.steps);
        EXPECT_EQ(ending.signal, c.signal);
        if (!c.signal) {
            EXPECT_EQ(ending.exitStatus, 0);
        }
        auto record = collect();
        ASSERT_EQ(record.has_value(), c.reason.has_value());
        if (!record) continue;
        EXPECT_EQ(record->reason, *c.reason);
        EXPECT_EQ(record->signal, c.signalName);
        EXPECT_EQ(record->dbg, 0);
        EXPECT_EQ(record->sig, 1);
        EXPECT_FALSE(record->frames.has_value());
        EXPECT_FALSE(record->images.has_value());
    }
}

}  // namespace
}  // namespace vazadar
