// Speed of the Kimi Code source's reading: the wire fold of a 2 MiB log, discovery over ten
// instance records, and a load of 200 sessions unchanged or with one wire log changed.
#include <benchmark/benchmark.h>

#include <string>
#include <unistd.h>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeResponse.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeServerManager.hpp"
#include "VazadarSessions/Sources/KimiCode/KimiCodeStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
using testing::TempFolder;
using testing::writeFile;
using testing::appendFile;

std::string event(const std::string& json, int64_t ms) {
    return R"({"type":"context.append_loop_event","timestamp":)" + std::to_string(ms) + R"(,"event":)" + json + "}\n";
}

std::string wireLog(size_t bytes) {
    std::string log = event(R"({"type":"agent.turn.started"})", 1700000000000);
    int64_t ms = 1700000000000;
    while (log.size() < bytes) {
        log += event(R"({"type":"tool.call","toolCallId":"c1","name":"Bash"})", ++ms);
        log += event(R"({"type":"content.part","part":{"type":"text","text":")" + std::string(200, 't') + R"("}})", ++ms);
        log += event(R"({"type":"tool.result","toolCallId":"c1"})", ++ms);
    }
    log.resize(bytes);
    log.resize(log.rfind('\n') + 1);
    return log;
}

void BM_KimiWireFold2MiB(benchmark::State& state) {
    const std::string log = wireLog(KimiCodeResponse::inputLimit);
    for (auto _ : state) benchmark::DoNotOptimize(KimiCodeResponse::parse(log, "s1"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_KimiWireFold2MiB)->Unit(benchmark::kMillisecond);

void BM_KimiDiscoverTenInstances(benchmark::State& state) {
    TempFolder home("kimibench");
    double started = processStartTimeUnix(::getpid()).value_or(0);
    for (int i = 0; i < 10; ++i) {
        writeFile(home / "server" / "instances" / ("srv-" + std::to_string(i) + ".json"),
                  R"({"server_id":"srv-)" + std::to_string(i) + R"(","pid":)" + std::to_string(::getpid()) +
                      R"(,"host":"127.0.0.1","port":)" + std::to_string(40000 + i) + R"(,"started_at":)" +
                      std::to_string(started) + R"(,"heartbeat_at":)" +
                      std::to_string(static_cast<int64_t>(Date::now().timeIntervalSince1970() * 1000)) + "}");
    }
    KimiCodeServerManager manager(home.path(), [] { return Date::now(); });
    for (auto _ : state) benchmark::DoNotOptimize(manager.discoverInstances());
}
BENCHMARK(BM_KimiDiscoverTenInstances)->Unit(benchmark::kMicrosecond);

struct Home200 {
    TempFolder folder{"kimibench"};
    Home200() {
        std::string index;
        for (int i = 0; i < 200; ++i) {
            std::string id = "s" + std::to_string(i);
            auto dir = folder / "sessions" / id;
            index += R"({"sessionId":")" + id + R"(","sessionDir":")" + dir.string() + R"(","workDir":"/work/app"})" "\n";
            writeFile(dir / "state.json", R"({"id":")" + id + R"(","createdAt":1000,"updatedAt":2000})");
            writeFile(dir / "agents" / "main" / "wire.jsonl", wireLog(16 * 1024));
        }
        writeFile(folder / "session_index.jsonl", index);
    }
};

void BM_KimiLoad200Unchanged(benchmark::State& state) {
    Home200 home;
    KimiCodeStore store(home.folder.path(), std::make_shared<KimiCodeStore::Cache>());
    store.loadSessions();
    for (auto _ : state) benchmark::DoNotOptimize(store.loadSessions());
}
BENCHMARK(BM_KimiLoad200Unchanged)->Unit(benchmark::kMicrosecond);

void BM_KimiLoad200OneWireChanged(benchmark::State& state) {
    Home200 home;
    KimiCodeStore store(home.folder.path(), std::make_shared<KimiCodeStore::Cache>());
    store.loadSessions();
    auto wire = home.folder / "sessions" / "s7" / "agents" / "main" / "wire.jsonl";
    int64_t ms = 1800000000000;
    for (auto _ : state) {
        state.PauseTiming();
        appendFile(wire, event(R"({"type":"step.end"})", ++ms));
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.loadSessions());
    }
}
BENCHMARK(BM_KimiLoad200OneWireChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
