#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "VazadarSessions/Layout/AgentsReconciler.hpp"

using namespace vazadar;
namespace fs = std::filesystem;

namespace {

class FakeClaude : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vazadar-reconciler-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path script(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    fs::path dir_;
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
    const auto start = std::chrono::steady_clock::now();
    auto out = AgentsReconciler::run(slow, 1024, 1.0);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), ReconcilerError::timedOut());
    EXPECT_LT(took, 20.0);
}

TEST_F(FakeClaude, GrandchildHoldingStdoutLeaksNothing) {
    // The command exits at once; its grandchild keeps the pipe open for 10 s.
    const auto holder = script("holder", "echo '[]'\n(sleep 10) &\nexit 0");
    auto countFDs = [] {
        size_t n = 0;
        for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
        return n;
    };
    const size_t before = countFDs();
    for (int i = 0; i < 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto out = AgentsReconciler::run(holder, 1024, 3.0);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(out && RegistryRow::rows(*out) && !RegistryRow::rows(*out)->empty());
        EXPECT_LT(took, 15.0);
    }
    EXPECT_EQ(countFDs(), before);
}

TEST(AgentsReconciler, TicksReportEveryOutcomeOnItsQueue) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<AgentsReconciler::Result> results;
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
    reconciler = AgentsReconciler::make(runner, 0.05, [&](AgentsReconciler::Result r) {
        if (!SerialQueue::current() || SerialQueue::current()->label() != "com.vazadar.app.sessions.reconciler")
            onQueue = false;
        std::lock_guard lock(m);
        results.push_back(std::move(r));
        cv.notify_all();
    });
    const auto start = std::chrono::steady_clock::now();
    reconciler->start();
    reconciler->start();  // one timer
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return results.size() >= 3; }));
    }
    const double firstAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(firstAfter, 0.5);
    reconciler->stop();
    reconciler->queue().sync([] {});
    const int stoppedAt = runs.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(runs.load(), stoppedAt);
    std::lock_guard lock(m);
    ASSERT_TRUE(results[0]);
    EXPECT_TRUE(results[0]->empty());
    EXPECT_EQ(results[1].error(), ReconcilerError::unparsable());
    EXPECT_EQ(results[2].error(), ReconcilerError::exitStatus(3));
    EXPECT_TRUE(onQueue.load());
}
