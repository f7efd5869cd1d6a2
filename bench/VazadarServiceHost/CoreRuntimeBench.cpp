// The core runtime's boundary: a trivial call, SQL runs inside and outside a transaction,
// 1000 rows read through the script and a 200 KB result crossing back as JSON text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;

constexpr const char* script = R"JS(
const sql = __VazadarHost.sql;
sql.exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, name TEXT, score REAL)");
sql.exec("CREATE TABLE IF NOT EXISTS w(x)");
if (sql.all("SELECT count(*) AS n FROM t")[0].n === 0) {
  sql.tx(() => { for (let i = 0; i < 1000; i++) sql.run("INSERT INTO t(name, score) VALUES (?, ?)", ["row " + i, i / 3]); });
}
const big = "x".repeat(200 * 1024);
globalThis.VazadarCore = {
  noop() { return 1; },
  runOne() { return sql.run("INSERT INTO w VALUES (?)", [1]).changes; },
  runInTx(n) { return sql.tx(() => { for (let i = 0; i < n; i++) sql.run("INSERT INTO w VALUES (?)", [i]); return n; }); },
  allRows() { return sql.all("SELECT id, name, score FROM t").length; },
  bigResult() { return big; },
};
)JS";

struct Runtime {
    testing::TempFolder temp{"vz-core-bench"};
    std::unique_ptr<CoreRuntime> runtime;

    Runtime() {
        std::filesystem::create_directories(temp / "services");
        testing::writeFile(temp / "vazadar-core.js", script);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "services" / "vazadar.db",
                                        temp / "services" / "memory-index.db");
        if (made) runtime = std::move(*made);
    }
};

Runtime& shared() {
    static Runtime runtime;
    return runtime;
}

// Calls `name` on the core queue itself, so the timings are the call's own (no queue hop).
void callLoop(benchmark::State& state, const char* name, const std::string& arguments) {
    CoreRuntime* runtime = shared().runtime.get();
    if (!runtime) return state.SkipWithError("the runtime did not start");
    runtime->queue().sync([&] {
        for (auto _ : state) {
            auto result = runtime->call(name, arguments);
            if (!result) return state.SkipWithError(result.error().description().c_str());
            benchmark::DoNotOptimize(result);
        }
    });
}

void BM_TrivialCall(benchmark::State& state) { callLoop(state, "noop", "[]"); }
BENCHMARK(BM_TrivialCall);

// The same call from another thread, waiting for the core queue.
void BM_TrivialCallFromAnotherThread(benchmark::State& state) {
    CoreRuntime* runtime = shared().runtime.get();
    if (!runtime) return state.SkipWithError("the runtime did not start");
    for (auto _ : state) benchmark::DoNotOptimize(runtime->callSynchronized("noop", "[]"));
}
BENCHMARK(BM_TrivialCallFromAnotherThread)->UseRealTime();

void BM_RunOutsideTransaction(benchmark::State& state) { callLoop(state, "runOne", "[]"); }
BENCHMARK(BM_RunOutsideTransaction)->Unit(benchmark::kMicrosecond);

void BM_RunInsideTransaction(benchmark::State& state) {
    callLoop(state, "runInTx", "[100]");
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RunInsideTransaction)->Unit(benchmark::kMicrosecond);

void BM_All1000Rows(benchmark::State& state) {
    callLoop(state, "allRows", "[]");
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_All1000Rows)->Unit(benchmark::kMicrosecond);

void BM_Result200KB(benchmark::State& state) {
    callLoop(state, "bigResult", "[]");
    state.SetBytesProcessed(state.iterations() * 200 * 1024);
}
BENCHMARK(BM_Result200KB)->Unit(benchmark::kMicrosecond);

}  // namespace
