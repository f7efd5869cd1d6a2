// vazadar-mcp between a pipe and the real services server: latency of one small request and
// its answer, and throughput of answers just under the 256 KiB wire budget.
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
#include "VazadarServiceHost/Server/ServicesServer.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/vazadar-mcp/MCPProcess.hpp"

namespace {

using namespace vazadar;
using Clock = std::chrono::steady_clock;

constexpr const char* script = R"JS(
globalThis.VazadarCore = {
  dispatch(peer, request) {
    if (request.method === "sized") {
      const base = JSON.stringify({ jsonrpc: "2.0", id: request.id, result: "" });
      return { jsonrpc: "2.0", id: request.id, result: "x".repeat(262143 - base.length) };
    }
    return { jsonrpc: "2.0", id: request.id, result: { ok: true } };
  },
  wake() { return null; },
  closeConnection() { return null; },
};
)JS";
constexpr const char* version = "0.2.12";

struct Bridge {
    testing::TempFolder temp{"vzs-bench"};
    testing::TempFolder home{"vzh-bench"};
    std::shared_ptr<CoreRuntime> runtime;
    std::shared_ptr<RegistrationStore> store;
    std::shared_ptr<ServicesServer> server;
    std::unique_ptr<testing::MCPProcess> mcp;
    std::string error;

    Bridge() {
        testing::writeFile(temp / "vazadar-core.js", script);
        auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
        if (!made) {
            error = CoreRuntime::describe(made.error());
            return;
        }
        runtime = std::move(*made);
        auto opened = RegistrationStore::open(temp / "registrations");
        if (!opened) {
            error = opened.error().description();
            return;
        }
        store = std::make_shared<RegistrationStore>(std::move(*opened));
        Registration registration = *store->create({"crosstalk"});
        ServicesServer::Settings settings;
        settings.socketPath = (temp / "vazadar.sock").string();
        settings.registrations = store;
        settings.productVersion = version;
        settings.dispatcher = std::make_shared<CoreDispatcher>(runtime, store, "/home/bench", version, nullptr);
        auto listening = ServicesServer::create(std::move(settings));
        if (!listening) {
            error = listening.error().description();
            return;
        }
        server = std::move(*listening);
        std::filesystem::create_directories(home / ".local" / "share" / "Vazadar");
        std::filesystem::create_symlink(temp.path(), home / ".local" / "share" / "Vazadar" / "services");
        mcp = std::make_unique<testing::MCPProcess>(home.path(), std::vector<std::string>{"--module", "crosstalk", "--registration", registration.id},
                                                    VAZADAR_MCP_PROGRAM);
        // The first request connects.
        if (!ask(0, "ping")) error = "no answer through vazadar-mcp";
    }

    std::optional<std::string> ask(int id, const char* method) {
        mcp->writeLine(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":{}})");
        return mcp->readLine();
    }
};

void BM_PassThroughLatency(benchmark::State& state) {
    Bridge bridge;
    if (!bridge.error.empty()) return state.SkipWithError(bridge.error.c_str());
    std::vector<double> samples;
    int id = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!bridge.ask(++id, "ping")) return state.SkipWithError("no answer");
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["p50_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
}

void BM_PassThroughLargeAnswers(benchmark::State& state) {
    Bridge bridge;
    if (!bridge.error.empty()) return state.SkipWithError(bridge.error.c_str());
    int id = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto answer = bridge.ask(++id, "sized");
        if (!answer || answer->size() != 262143) return state.SkipWithError("the answer did not pass whole");
        bytes += static_cast<int64_t>(answer->size()) + 1;
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_PassThroughLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PassThroughLargeAnswers)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
