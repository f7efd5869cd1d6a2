// The engine probe: its walk and caching rules on fake seams, and the engine test on a real
// process tree laid out like an app bundle.
#include <gtest/gtest.h>

#include <unistd.h>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/Codex/CodexEngineProbe.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using Stamp = CodexEngineProbe::Stamp;

bool processStarted(int pid, const std::string& path) { return processExecutablePath(pid) == path; }

struct FakeTable {
    Date clock = Date::fromUnix(1000);
    int scans = 0;
    std::optional<Stamp> walkEngine;
    std::vector<Stamp> walkHosts;
    std::map<int32_t, Stamp> childEngines;  // host pid to its engine
    std::set<int32_t> alive;

    CodexEngineProbe::Seams seams() {
        CodexEngineProbe::Seams s;
        s.scan = [this] {
            ++scans;
            return CodexEngineProbe::Scan{walkEngine, walkHosts};
        };
        s.engine = [this](const Stamp& host) -> std::optional<Stamp> {
            auto found = childEngines.find(host.pid);
            if (found == childEngines.end()) return std::nullopt;
            return found->second;
        };
        s.alive = [this](const Stamp& stamp) { return alive.contains(stamp.pid); };
        s.isEngine = [this](const Stamp& stamp) { return alive.contains(stamp.pid); };
        return s;
    }
};

TEST(CodexEngineProbeTest, WalksAtMostEveryThirtySecondsWhileNothingRuns) {
    FakeTable table;
    CodexEngineProbe probe([&] { return table.clock; }, table.seams(), CodexEngineProbe::Layout{});
    EXPECT_EQ(probe.status(), CodexEngineStatus::notRunning());
    EXPECT_EQ(table.scans, 1);
    table.clock = table.clock.addingTimeInterval(29);
    EXPECT_EQ(probe.status(), CodexEngineStatus::notRunning());
    EXPECT_EQ(table.scans, 1);
    table.clock = table.clock.addingTimeInterval(1);
    probe.status();
    EXPECT_EQ(table.scans, 2);
    table.clock = table.clock.addingTimeInterval(-5);  // the clock went back
    probe.status();
    EXPECT_EQ(table.scans, 3);
}

TEST(CodexEngineProbeTest, FindsEnginesAmongKnownHostsAndCachesThem) {
    FakeTable table;
    Stamp host{10, Date::fromUnix(1)}, engine{11, Date::fromUnix(2)};
    table.walkHosts = {host};
    table.alive = {10};
    CodexEngineProbe probe([&] { return table.clock; }, table.seams(), CodexEngineProbe::Layout{});
    EXPECT_FALSE(probe.status().running);
    // The host starts its engine: found among its children without a walk.
    table.childEngines[10] = engine;
    table.alive.insert(11);
    EXPECT_EQ(probe.status(), (CodexEngineStatus{true, Date::fromUnix(2)}));
    EXPECT_EQ(table.scans, 1);
    table.childEngines.clear();
    EXPECT_EQ(probe.status(), (CodexEngineStatus{true, Date::fromUnix(2)}));
    // The engine quits: no miss is recorded after a find, so the next call walks.
    table.alive.erase(11);
    EXPECT_FALSE(probe.status().running);
    EXPECT_EQ(table.scans, 2);
}

TEST(CodexEngineProbeTest, ALaunchClearsTheMiss) {
    testing::TempFolder folder("cxp");
    CodexEngineProbe::Layout layout;
    std::string bundle = folder.string() + "/Codex.app";
    testing::writeFile(bundle + layout.engineSuffix, "");
    FakeTable table;
    CodexEngineProbe probe([&] { return table.clock; }, table.seams(), layout);
    probe.status();
    probe.noteLaunchedApplication(folder.string() + "/Other.app");
    probe.status();
    EXPECT_EQ(table.scans, 1);
    probe.noteLaunchedApplication(bundle);
    probe.status();
    EXPECT_EQ(table.scans, 2);
    EXPECT_EQ(probe.launches(), 1);
}

// Copies of dash and sleep laid out as an app bundle: the app's main executable starts the
// engine, a terminal (this test) starts another copy of the engine.
TEST(CodexEngineProbeTest, RealProcessTree) {
    testing::TempFolder folder("cxp");
    // A layout of this process's own, so engines of other test processes never match.
    CodexEngineProbe::Layout layout;
    layout.engineSuffix = "/Contents/Resources/codex-cli-" + std::to_string(::getpid()) + "/CodexCLI.app/Contents/MacOS/codex";
    std::string bundle = folder.string() + "/Codex.app";
    std::string app = bundle + "/Contents/MacOS/Codex";
    std::string engine = bundle + layout.engineSuffix;
    std::filesystem::create_directories(std::filesystem::path(app).parent_path());
    std::filesystem::create_directories(std::filesystem::path(engine).parent_path());
    std::filesystem::copy_file("/bin/dash", app);
    std::filesystem::copy_file("/bin/sleep", engine);
    std::filesystem::permissions(app, std::filesystem::perms::owner_all);
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);

    CodexEngineProbe probe([] { return Date::now(); }, CodexEngineProbe::Seams{}, layout);
    {
        testing::ChildProcess stray(engine, {"codex", "30"}, {});
        ASSERT_GT(stray.pid(), 0);
        ASSERT_TRUE(testing::waitFor([&] { return processStarted(stray.pid(), engine); }));
        EXPECT_FALSE(probe.isEngine(Stamp{stray.pid(), Date()}));
        auto scan = probe.defaultScan();
        EXPECT_FALSE(scan.engine);
    }
    testing::ChildProcess host(app, {"Codex", "-c", "\"$0\" 30 & wait", engine}, {});
    ASSERT_GT(host.pid(), 0);
    std::optional<CodexEngineProbe::Scan> scan;
    ASSERT_TRUE(testing::waitFor([&] {
        scan = probe.defaultScan();
        return scan->engine.has_value();
    }));
    ASSERT_EQ(scan->hosts.size(), 1u);
    EXPECT_EQ(scan->hosts[0].pid, host.pid());
    EXPECT_TRUE(probe.isEngine(*scan->engine));
    EXPECT_EQ(probe.engineAmongChildren(scan->hosts[0]), scan->engine);
    EXPECT_FALSE(probe.isEngine(Stamp{scan->engine->pid, scan->engine->startedAt.addingTimeInterval(1)}));
    EXPECT_EQ(probe.status(), (CodexEngineStatus{true, scan->engine->startedAt}));
    EXPECT_TRUE(probe.isCodexAppBundle(bundle));
    EXPECT_FALSE(probe.isCodexAppBundle(folder.string() + "/Plain.app"));
}

}  // namespace
}  // namespace vazadar
