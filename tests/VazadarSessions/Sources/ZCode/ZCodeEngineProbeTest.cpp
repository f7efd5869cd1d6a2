#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineProbe.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::ChildProcess;
using testing::ManualClock;
using testing::TempFolder;

// A probe whose scan is counted and answers what the test sets.
struct ScannedProbe {
    ManualClock clock;
    std::optional<ZCodeEngineProbe::FoundApp> answer;
    std::function<void()> duringScan;
    ZCodeEngineProbe probe{ZCodeEngineProbe::Options{
        .now = clock.reader(),
        .scanner =
            [this] {
                if (duringScan) duringScan();
                return answer;
            },
        .isAppExecutable = nullptr,
    }};
};

TEST(ZCodeEngineProbeTest, AMissIsRescannedOnlyAfterThirtySecondsALaunchOrAClockStepBack) {
    ScannedProbe p;
    EXPECT_EQ(p.probe.status(), ZCodeEngineStatus::notRunning());
    EXPECT_EQ(p.probe.scanCount(), 1);
    p.clock.advance(29.9);
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 1);
    p.clock.advance(0.1);
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 2);

    p.probe.noteLaunch("org.other.app");
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 2);
    p.probe.noteLaunch("dev.zcode.app");
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 3);

    p.clock.advance(-1);
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 4);
}

TEST(ZCodeEngineProbeTest, ALaunchDuringAScanLeavesNoMiss) {
    ScannedProbe p;
    p.duringScan = [&] { p.probe.noteLaunch("dev.zcode.app"); };
    p.probe.status();
    p.duringScan = nullptr;
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 2);
    p.probe.status();
    EXPECT_EQ(p.probe.scanCount(), 2);
}

TEST(ZCodeEngineProbeTest, ACachedAppWhoseProcessIsGoneIsScannedForAgain) {
    ScannedProbe p;
    // Our own process stands for the app; another start time stands for a reused id.
    int32_t self = static_cast<int32_t>(::getpid());
    Date started = Date::fromUnix(*processStartTimeUnix(self));
    p.answer = ZCodeEngineProbe::FoundApp{self, started.addingTimeInterval(-5)};
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.scanCount(), 2);

    p.answer = ZCodeEngineProbe::FoundApp{self, started};
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.status().running, true);
    EXPECT_EQ(p.probe.scanCount(), 3);

}

TEST(ZCodeEngineProbeTest, AnAppThatEndedIsScannedForAgainAndThenMissed) {
    ScannedProbe p;
    ChildProcess app("/bin/sleep", {"sleep", "60"}, {});
    ASSERT_TRUE(testing::waitFor([&] { return processStartTimeUnix(app.pid()).has_value(); }));
    p.answer = ZCodeEngineProbe::FoundApp{app.pid(), Date::fromUnix(*processStartTimeUnix(app.pid()))};
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.runningApp(), p.answer);
    EXPECT_EQ(p.probe.scanCount(), 1);
    app.kill();
    p.answer.reset();
    EXPECT_EQ(p.probe.runningApp(), std::nullopt);
    EXPECT_EQ(p.probe.scanCount(), 2);
    EXPECT_EQ(p.probe.runningApp(), std::nullopt);
    EXPECT_EQ(p.probe.scanCount(), 2);
}

TEST(ZCodeEngineProbeTest, VerdictsAreRememberedUpTo256Paths) {
    std::atomic<int> judged{0};
    ZCodeEngineProbe probe({.isAppExecutable = [&](const std::string& path) {
        ++judged;
        return path.ends_with("/zcode");
    }});
    for (int i = 0; i < 256; ++i) EXPECT_FALSE(probe.isAppExecutable("/opt/p" + std::to_string(i)));
    EXPECT_EQ(probe.rememberedVerdicts(), 256u);
    EXPECT_FALSE(probe.isAppExecutable("/opt/p7"));
    EXPECT_EQ(judged, 256);
    EXPECT_TRUE(probe.isAppExecutable("/opt/new/zcode"));
    EXPECT_TRUE(probe.isAppExecutable("/opt/new/zcode"));
    EXPECT_EQ(judged, 258);
    EXPECT_EQ(probe.rememberedVerdicts(), 256u);
}

TEST(ZCodeEngineProbeTest, DefaultAppTestMatchesTheExecutableName) {
    auto test = ZCodeEngineProbe::defaultAppTest();
    EXPECT_TRUE(test("/opt/ZCode/zcode"));
    EXPECT_TRUE(test("/usr/lib/zcode/ZCode"));
    EXPECT_FALSE(test("/usr/bin/zcode-cli"));
    EXPECT_FALSE(test("/usr/bin/zcodex"));
}

// Every descendant of `pid`, deepest last.
std::vector<int32_t> descendants(int32_t pid) {
    std::vector<int32_t> all;
    for (int32_t child : childProcessIDs(pid)) {
        all.push_back(child);
        for (int32_t below : descendants(child)) all.push_back(below);
    }
    return all;
}

std::vector<int32_t> enginesUnder(int32_t pid) {
    std::vector<int32_t> engines;
    for (int32_t p : descendants(pid))
        if (auto first = processFirstArgument(p); first && first->starts_with("zcode-cli")) engines.push_back(p);
    return engines;
}

// A copy of bash at a path the probe takes for the app, running `script`.
class FakeApp {
public:
    FakeApp(const TempFolder& folder, const std::string& script)
        : path_((folder / "ZCodeApp").string()),
          process_((std::filesystem::copy_file("/bin/bash", path_), path_), {path_, "-c", script}, {"PATH=/usr/bin:/bin"}) {}
    ~FakeApp() {
        for (int32_t p : descendants(process_.pid())) ::kill(p, SIGKILL);
    }
    const std::string& path() const { return path_; }
    int32_t pid() const { return process_.pid(); }

private:
    std::string path_;
    ChildProcess process_;
};

TEST(ZCodeEngineProbeRealTest, DatesTheEngineByItsEarliestChildOrGrandchild) {
    TempFolder folder("zce");
    std::filesystem::copy_file("/bin/sleep", folder / "zcode-cli");
    std::string fullPathEngine = (folder / "zcode-cli").string();
    // The grandchild engine starts first; later come a child engine, an engine started by its
    // full path and an engine three levels down.
    // The others start only once the grandchild is forked (its start time is then fixed), and
    // a few clock ticks later, however slowly the machine schedules the shells.
    std::string ready = (folder / "ready").string();
    FakeApp app(folder, "bash -c 'exec -a zcode-cli sleep 60 & touch " + ready + "; wait' & "
                        "until [ -e " + ready + " ]; do sleep 0.01; done; sleep 0.05; "
                        "bash -c 'exec -a zcode-cli-child sleep 60' & " +
                            fullPathEngine + " 60 & bash -c \"bash -c 'exec -a zcode-cli sleep 60 & wait' & wait\" & wait");
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(testing::waitFor([&] { return enginesUnder(app.pid()).size() == 3; }));

    ZCodeEngineProbe probe({.isAppExecutable = [&](const std::string& path) { return path == app.path(); }});
    ZCodeEngineStatus status = probe.status();
    ASSERT_TRUE(status.running);
    int32_t grandchild = enginesUnder(app.pid()).front();
    EXPECT_EQ(status.startedAt, Date::fromUnix(*processStartTimeUnix(grandchild)));
    EXPECT_GE(*status.startedAt, Date::fromUnix(*processStartTimeUnix(app.pid())));
    EXPECT_EQ(probe.runningApp()->pid, app.pid());
}

TEST(ZCodeEngineProbeRealTest, AnAppWithoutEngineIsDatedByItsOwnStart) {
    TempFolder folder("zce");
    FakeApp app(folder, "sleep 0.05; bash -c \"bash -c 'exec -a zcode-cli sleep 60 & wait' & wait\" & wait");
    ASSERT_TRUE(testing::waitFor([&] { return enginesUnder(app.pid()).size() == 1; }));
    ZCodeEngineProbe probe({.isAppExecutable = [&](const std::string& path) { return path == app.path(); }});
    ZCodeEngineStatus status = probe.status();
    ASSERT_TRUE(status.running);
    EXPECT_EQ(status.startedAt, Date::fromUnix(*processStartTimeUnix(app.pid())));
}

TEST(ZCodeEngineProbeRealTest, NoAppMeansNotRunningEvenWithEnginesAround) {
    TempFolder folder("zce");
    ChildProcess engine("/bin/bash", {"bash", "-c", "exec -a zcode-cli sleep 60"}, {"PATH=/usr/bin:/bin"});
    ZCodeEngineProbe probe({.isAppExecutable = [&](const std::string& path) { return path == (folder / "none").string(); }});
    EXPECT_EQ(probe.status(), ZCodeEngineStatus::notRunning());
}

TEST(ZCodeEngineProbeRealTest, FirstArgumentIsTheNameTheProcessWasStartedWith) {
    ChildProcess engine("/bin/bash", {"bash", "-c", "exec -a zcode-cli-engine sleep 60"}, {"PATH=/usr/bin:/bin"});
    ASSERT_TRUE(testing::waitFor([&] { return processFirstArgument(engine.pid()) == "zcode-cli-engine"; }));
    EXPECT_EQ(processFirstArgument(-1), std::nullopt);
    EXPECT_EQ(earliestDate({}), std::nullopt);
    EXPECT_EQ(earliestDate({Date(5), Date(2), Date(9)}), Date(2));
}

}  // namespace
}  // namespace vazadar
