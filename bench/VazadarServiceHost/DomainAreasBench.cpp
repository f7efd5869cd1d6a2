// The domain core's Shared Memory and Crosstalk: indexing 10 000 small files in paced ticks,
// memory.search over 100 000 chunks (p50 and p99), and ui.crosstalk with 1 000 sessions and
// 10 000 messages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VazadarServiceHost/Dispatch/CoreDispatcher.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Server/RegistrationStore.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Rows written straight into the tables, for the read benchmarks.
constexpr const char* appendix = R"JS(
globalThis.VazadarCore.bench = {
  chunks(count) {
    const words = ["river", "stone", "cloud", "ember", "maple", "harbor", "lantern", "meadow", "copper", "violet"];
    sql.run("INSERT INTO mem_sources(source_id, kind, root, parser, retention_mode, project_id, created_ms, needs_build) VALUES ('src_bench', 'folder', '/', 'text', 'live', NULL, 0, 0)", []);
    index.tx(() => {
      index.run("INSERT INTO builds(source_id, live_gen, state) VALUES ('src_bench', 1, 'published')", []);
      for (let d = 0; d < count / 10; d++) {
        index.run("INSERT INTO docs(doc_id, source_id, path, title, content_hash, mtime_ms, size, generation, line_basis, indexed_ms) VALUES (?, 'src_bench', ?, ?, 'h', 0, 100, 1, 'original', 0)",
                  [d + 1, "/bench/" + d + ".txt", d + ".txt"]);
        for (let c = 0; c < 10; c++) {
          const id = d * 10 + c + 1;
          const text = [words[id % 10], words[(id * 7) % 10], words[(id * 3) % 10], "note" + (id % 997), "entry" + id].join(" ");
          index.run("INSERT INTO chunks(chunk_id, doc_id, ordinal, line_start, line_end, start_byte, end_byte, text) VALUES (?, ?, ?, 1, 1, 0, 10, ?)", [id, d + 1, c, text]);
          index.run("INSERT INTO chunks_fts(rowid, text, title) VALUES (?, ?, ?)", [id, text, d + ".txt"]);
        }
      }
    });
    return null;
  },
  crosstalk(sessions, messages) {
    sql.tx(() => {
      for (let s = 0; s < sessions; s++)
        sql.run("INSERT INTO xt_sessions(session_id, name, registration, label, adapter, state, created_ms) VALUES (?, ?, 'reg_bench', ?, 'mcp', 'active', ?)",
                ["xs_" + s, "s" + s, "session " + s, s]);
      for (let c = 0; c < sessions / 2; c++) {
        sql.run("INSERT INTO xt_channels(channel_id, kind, project, name, pair_key, created_ms) VALUES (?, 'dm', NULL, NULL, ?, ?)", ["xc_" + c, "p" + c, c]);
        sql.run("INSERT INTO xt_members(channel_id, session_id, joined_ms, state) VALUES (?, ?, 0, 'active')", ["xc_" + c, "xs_" + 2 * c]);
        sql.run("INSERT INTO xt_members(channel_id, session_id, joined_ms, state) VALUES (?, ?, 0, 'active')", ["xc_" + c, "xs_" + (2 * c + 1)]);
      }
      for (let m = 0; m < messages; m++) {
        const c = m % (sessions / 2);
        sql.run("INSERT INTO xt_messages(message_id, kind, channel_id, sender_session_id, body, created_ms, expires_ms) VALUES (?, 'message', ?, ?, ?, ?, ?)",
                ["xm_" + m, "xc_" + c, "xs_" + 2 * c, "message body " + m, 1e12 + m, 1e15]);
        sql.run("INSERT INTO xt_deliveries(message_id, recipient_session_id, state) VALUES (?, ?, 'queued')", ["xm_" + m, "xs_" + (2 * c + 1)]);
      }
    });
    return null;
  },
};
)JS";

struct Core {
    testing::TempFolder temp{"vzc-bench"};
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<CoreDispatcher> dispatcher;
    std::string error;

    Core() {
        testing::writeFile(temp / "vazadar-core.js", testing::readFile(VAZADAR_CORE_SCRIPT) + appendix);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
        if (!made) {
            error = CoreRuntime::describe(made.error());
            return;
        }
        runtime = std::move(*made);
        auto store = RegistrationStore::open(temp / "registrations");
        if (!store) {
            error = store.error().description();
            return;
        }
        dispatcher = std::make_shared<CoreDispatcher>(runtime, std::make_shared<RegistrationStore>(std::move(*store)),
                                                      (temp / "home").string(), "0.2.12", nullptr);
        if (!dispatcher->applyConfig()) error = "configure failed";
    }
    std::string call(const std::string& method, const std::string& params) {
        const AuthenticatedPeer app{"reg_app", {"native"}, "c1", std::nullopt};
        auto outcome = dispatcher->dispatch(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":)" + params + "}", app);
        const auto* reply = outcome.as<DispatchOutcome::Reply>();
        return reply ? reply->text : std::string();
    }
};

void percentiles(benchmark::State& state, std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    state.counters["p50_ms"] = samples[samples.size() / 2];
    state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_IndexSmallFilesInTicks(benchmark::State& state) {
    Core core;
    if (!core.error.empty()) return state.SkipWithError(core.error.c_str());
    const fs::path root = core.temp / "files";
    for (int folder = 0; folder < 100; ++folder) {
        fs::create_directories(root / std::to_string(folder));
        for (int i = 0; i < 100; ++i)
            testing::writeFile(root / std::to_string(folder) / ("f" + std::to_string(i) + ".txt"),
                               "small file " + std::to_string(folder * 100 + i) + "\nwith two lines\n");
    }
    core.call("memory.add_source", R"({"root":")" + root.string() + R"(","parser":"text","retention_mode":"live"})");
    int ticks = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        while (*core.runtime->callSynchronized("service.indexTick", "[20.0]") != R"({"more":false})") ++ticks;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["files_per_s"] = 10000 / seconds;
    state.counters["ticks"] = ticks;
}

void BM_SearchOverChunks(benchmark::State& state) {
    Core core;
    if (!core.error.empty()) return state.SkipWithError(core.error.c_str());
    core.runtime->callSynchronized("bench.chunks", "[100000]");
    const std::vector<std::string> queries{"river stone", "note42", "lantern meadow copper", "entry99999", "ember nothing"};
    std::vector<double> samples;
    size_t i = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto reply = core.call("memory.search", R"({"query":")" + queries[i++ % queries.size()] + R"(","transcript_mode":"include"})");
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reply.find("\"hits\"") == std::string::npos) return state.SkipWithError("no search result");
    }
    percentiles(state, samples);
}

void BM_CrosstalkSnapshot(benchmark::State& state) {
    Core core;
    if (!core.error.empty()) return state.SkipWithError(core.error.c_str());
    core.runtime->callSynchronized("bench.crosstalk", "[1000, 10000]");
    std::vector<double> samples;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bytes = core.call("ui.crosstalk", "{}").size();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    percentiles(state, samples);
    state.counters["reply_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_IndexSmallFilesInTicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchOverChunks)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrosstalkSnapshot)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
