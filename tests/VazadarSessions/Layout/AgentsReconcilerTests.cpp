#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"
#include "tests/support/ValueRecorder.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

class FakeClaude : public ::testing::Test {
protected:
    fs::path script(const std::string& name, const std::string& body) const {
        const fs::path path = dir_ / name;
        vazadar::testing::writeFile(path, "#!/bin/sh\n" + body + "\n", fs::perms::owner_all);
        return path;
    }

    vazadar::testing::TempFolder temp_{"vazadar-reconciler"};
    const fs::path dir_ = temp_.path();
};

const std::string kRows = R"([{"sessionId":"s1","pid":42,"status":"busy"},{"nope":1},{"sessionId":"s2"}])";

}  // namespace

TEST_F(FakeClaude, RunDecodesAfterABanner) {
    const auto exe = script("claude", "echo 'Claude Code v9 (warning: something)'\necho '" + kRows + "'");
    auto out = AgentsReconciler::run(exe, 1048576, 3.0);
    ASSERT_TRUE(out);
    auto rows = RegistryRow::rows(*out);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].sessionID, "s1");
}

TEST_F(FakeClaude, ArgumentsAndFailures) {
    const auto args = script("args", "echo \"[\\\"$1\\\",\\\"$2\\\"]\"");
    EXPECT_EQ(AgentsReconciler::run(args, 1024, 3.0).value(), "[\"agents\",\"--json\"]\n");
    EXPECT_EQ(AgentsReconciler::run(script("two", "echo '[]'; exit 2"), 1024, 3.0).error(), ReconcilerError::exitStatus(2));
    auto missing = AgentsReconciler::run(dir_ / "absent", 1024, 3.0);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ReconcilerError::Kind::launchFailed);
    EXPECT_FALSE(missing.error().description.empty());
}

TEST_F(FakeClaude, OutputIsCappedAtTheLimit) {
    const auto flood = script("flood", "head -c 2097152 /dev/zero | tr '\\0' 'x'");
    auto out = AgentsReconciler::run(flood, 1048576, 10.0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 1048576u);
}

TEST_F(FakeClaude, SlowCommandTimesOut) {
    const auto slow = script("slow", "echo '[]'\nexec sleep 30");
    auto out = AgentsReconciler::run(slow, 1024, 0.2);
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), ReconcilerError::timedOut());
}

TEST_F(FakeClaude, GrandchildHoldingStdoutLeaksNothing) {
    // The command exits at once; its grandchild keeps the pipe open until it is killed.
    const auto pidFile = dir_ / "grandchild";
    const auto holder = script("holder", "echo '[]'\nsleep 30 &\necho $! > " + pidFile.string() + "\nexit 0");
    auto countFDs = [] {
        size_t n = 0;
        for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
        return n;
    };
    const size_t before = countFDs();
    for (int i = 0; i < 2; ++i) {
        auto out = AgentsReconciler::run(holder, 1024, 30, 0.1);
        EXPECT_FALSE(out && RegistryRow::rows(*out) && !RegistryRow::rows(*out)->empty());
        // The run ended while the grandchild still held the pipe.
        ASSERT_TRUE(vazadar::testing::waitFor([&] { return vazadar::testing::readFile(pidFile).ends_with('\n'); }));
        const pid_t grandchild = std::atoi(vazadar::testing::readFile(pidFile).c_str());
        ASSERT_GT(grandchild, 0);
        EXPECT_EQ(::kill(grandchild, SIGKILL), 0);
        fs::remove(pidFile);
    }
    EXPECT_EQ(countFDs(), before);
}

TEST(AgentsReconciler, TicksReportEveryOutcomeOnItsQueue) {
    vazadar::testing::ValueRecorder<AgentsReconciler::Result> results;
    std::atomic<int> runs{0};
    std::atomic<bool> onQueue{true};
    std::shared_ptr<AgentsReconciler> reconciler;
    auto runner = [&]() -> AgentsReconciler::RunResult {
        switch (runs++) {
            case 0: return std::string("banner\n[]");
            case 1: return std::string("no array here");
            default: return std::unexpected(ReconcilerError::exitStatus(3));
        }
    };
    constexpr double interval = 0.05, firstDelay = 0.2;
    reconciler = AgentsReconciler::make(runner, interval, [&](AgentsReconciler::Result r) {
        if (!SerialQueue::current() || SerialQueue::current()->label() != "com.vazadar.app.sessions.reconciler")
            onQueue = false;
        results.record(std::move(r));
    }, firstDelay);
    // Timers on one queue fire in deadline order. This one is due halfway to the first run,
    // which is set after it: no run may come before it.
    std::promise<int> runsAtHalfway;
    reconciler->queue().sync([&] {
        reconciler->queue().asyncAfter(firstDelay / 2, [&] { runsAtHalfway.set_value(runs.load()); });
    });
    reconciler->start();
    reconciler->start();  // one timer
    ASSERT_TRUE(results.waitForCount(3));
    EXPECT_EQ(runsAtHalfway.get_future().get(), 0);
    reconciler->stop();
    reconciler->queue().sync([] {});
    const int stoppedAt = runs.load();
    // Had the timer outlived the stop, its next firing would precede this one.
    std::promise<int> runsLater;
    reconciler->queue().asyncAfter(3 * interval, [&] { runsLater.set_value(runs.load()); });
    EXPECT_EQ(runsLater.get_future().get(), stoppedAt);
    const auto all = results.all();
    ASSERT_TRUE(all[0]);
    EXPECT_TRUE(all[0]->empty());
    EXPECT_EQ(all[1].error(), ReconcilerError::unparsable());
    EXPECT_EQ(all[2].error(), ReconcilerError::exitStatus(3));
    EXPECT_TRUE(onQueue.load());
}
