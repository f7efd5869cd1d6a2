// Speed of the ZCode source's reads: the task index and the session facts of 400 tasks, and the
// engine status among about 500 processes with the desktop app present and absent.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeEngineProbe.hpp"
#include "VazadarSessions/Sources/ZCode/ZCodeStore.hpp"
#include "tests/VazadarSessions/Sources/ZCode/ZCodeDatabases.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace {

using namespace vazadar;
using testing::ChildProcess;
using testing::TempFolder;
using testing::ZCodeDatabase;

constexpr int taskCount = 400;

// 400 tasks, each with an open turn, a text part, a running tool and two children.
void fillStorage(const std::filesystem::path& root) {
    ZCodeDatabase index(root / "v2" / "tasks-index.sqlite");
    testing::createTasksTable(index);
    ZCodeDatabase cli(root / "cli" / "db" / "db.sqlite");
    testing::createCommandLineTables(cli);
    index.exec("BEGIN");
    cli.exec("BEGIN");
    for (int i = 0; i < taskCount; ++i) {
        std::string id = "task-" + std::to_string(i);
        std::string t = std::to_string(1700000000000LL + i * 1000);
        index.exec("INSERT INTO tasks (task_id, title, workspace_path, model, created_at, updated_at) VALUES ('" + id +
                   "', 'Task " + std::to_string(i) + "', '/work/p', 'zai/glm-4.6', " + t + ", " + t + ")");
        auto session = [&](const std::string& sid, const std::string& parent) {
            cli.exec("INSERT INTO session (id, task_type, directory, time_updated, parent_id) VALUES ('" + sid +
                     "', 'interactive', '/work/p', " + t + ", " + (parent.empty() ? "NULL" : "'" + parent + "'") + ")");
            cli.exec("INSERT INTO message VALUES ('u-" + sid + "', '" + sid + "', " + t +
                     R"(, '{"role":"user","agent":"explore","anchor":{"turnId":"turn"}}'))");
            cli.exec("INSERT INTO message VALUES ('a-" + sid + "', '" + sid + "', " + t +
                     R"(, '{"role":"assistant","modelId":"glm-4.6"}'))");
            cli.exec("INSERT INTO part VALUES ('p-" + sid + "', 'a-" + sid + "', " + t +
                     R"(, '{"type":"text","text":")" + std::string(300, 'x') + R"(","time":{"end":)" + t + "}}')");
            cli.exec("INSERT INTO part VALUES ('q-" + sid + "', 'a-" + sid + "', " + t +
                     R"(, '{"type":"tool","callID":"c-)" + sid + R"(","state":{"input":{"command":"make test"}}}'))");
            cli.exec("INSERT INTO tool_usage VALUES ('" + sid + "', 'turn', 'c-" + sid + "', 'Bash', NULL, " + t +
                     ", 'running')");
        };
        session(id, "");
        session(id + "-c1", id);
        session(id + "-c2", id);
    }
    index.exec("COMMIT");
    cli.exec("COMMIT");
    cli.exec("CREATE INDEX message_session ON message (session_id, time_created)");
    cli.exec("CREATE INDEX part_message ON part (message_id)");
    cli.exec("CREATE INDEX session_parent ON session (parent_id)");
    cli.exec("CREATE INDEX tool_turn ON tool_usage (session_id, turn_id)");
    cli.exec("CREATE INDEX turn_session ON turn_usage (session_id, turn_id)");
}

void BM_ZCodeReadTasksAndFacts400(benchmark::State& state) {
    TempFolder root("zcbench");
    fillStorage(root.path());
    ZCodeStore store(root.path());
    std::vector<std::string> ids;
    for (int i = 0; i < taskCount; ++i) ids.push_back("task-" + std::to_string(i));
    for (auto _ : state) {
        auto rows = store.readTasks();
        auto facts = store.readSessionFacts(ids);
        if (!rows || rows->size() != taskCount || !facts || facts->size() != taskCount) state.SkipWithError("short read");
        benchmark::DoNotOptimize(facts);
    }
}
BENCHMARK(BM_ZCodeReadTasksAndFacts400)->Unit(benchmark::kMillisecond);

void BM_ZCodeChangeSignature(benchmark::State& state) {
    TempFolder root("zcbench");
    fillStorage(root.path());
    ZCodeStore store(root.path());
    for (auto _ : state) benchmark::DoNotOptimize(store.changeSignature());
}
BENCHMARK(BM_ZCodeChangeSignature);

void killDescendants(int32_t pid) {
    for (int32_t child : childProcessIDs(pid)) {
        killDescendants(child);
        ::kill(child, SIGKILL);
    }
}

// Sleeping children until the system holds about 500 processes.
std::vector<std::unique_ptr<ChildProcess>> fillProcessTable() {
    std::vector<std::unique_ptr<ChildProcess>> children;
    size_t present = allProcessIDs().size();
    for (size_t i = present; i < 500; ++i)
        children.push_back(std::make_unique<ChildProcess>("/bin/sleep", std::vector<std::string>{"sleep", "300"},
                                                          std::vector<std::string>{}));
    return children;
}

void BM_ZCodeEngineStatusAppAbsent(benchmark::State& state) {
    auto children = fillProcessTable();
    // Every call comes after the rescan interval, so every call walks the process table.
    double seconds = 0;
    ZCodeEngineProbe probe({.now = [&] { return Date(seconds += 31); }});
    for (auto _ : state) benchmark::DoNotOptimize(probe.status());
    state.counters["processes"] = static_cast<double>(allProcessIDs().size());
}
BENCHMARK(BM_ZCodeEngineStatusAppAbsent)->Unit(benchmark::kMicrosecond);

void BM_ZCodeEngineStatusAppPresent(benchmark::State& state) {
    auto children = fillProcessTable();
    TempFolder folder("zcbench");
    std::string app = (folder / "ZCodeApp").string();
    std::filesystem::copy_file("/bin/bash", app);
    ChildProcess running(app, {app, "-c", "bash -c 'exec -a zcode-cli sleep 300' & bash -c 'exec -a zcode-cli sleep 300 & wait' & wait"},
                         {"PATH=/usr/bin:/bin"});
    ZCodeEngineProbe probe({.isAppExecutable = [&](const std::string& path) { return path == app; }});
    testing::waitFor([&] { return probe.status().running; });
    for (auto _ : state) benchmark::DoNotOptimize(probe.status());
    killDescendants(running.pid());
}
BENCHMARK(BM_ZCodeEngineStatusAppPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
