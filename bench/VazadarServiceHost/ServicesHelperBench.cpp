// The services helper's own work: one index slice through the driver and the core, and the
// vazadar-services program from its start to a listening socket with empty databases.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Index/IndexDriver.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
namespace fs = std::filesystem;

constexpr const char* script = R"JS(
"use strict";
let slices = 0;
globalThis.VazadarCore = {
  dispatch() { return null; },
  wake() { return null; },
  closeConnection() { return null; },
  drain() { return null; },
  service: {
    configureService() { return null; },
    indexTick(workMs) { slices++; return { more: false }; },
    spawnSupervisor() { return { ok: true }; },
  },
};
)JS";

class MainsPower final : public PowerStateSourcing {
public:
    bool isLowPowerModeEnabled() override { return false; }
    ThermalState thermalState() override { return ThermalState::nominal; }
    bool isBatteryPowered() override { return false; }
};

void BM_IndexSliceThroughTheDriver(benchmark::State& state) {
    testing::TempFolder temp{"vz-index-bench"};
    testing::writeFile(temp / "vazadar-core.js", script);
    auto made = CoreRuntime::create(temp / "vazadar-core.js", temp / "vazadar.db", temp / "memory-index.db");
    if (!made) {
        state.SkipWithError("no runtime");
        return;
    }
    std::shared_ptr<CoreRuntime> runtime = std::move(*made);
    auto driver = IndexDriver::create(runtime, {.power = std::make_shared<MainsPower>()});
    for (auto _ : state) {
        driver->kick();
        driver->queue().sync([] {});
    }
}
BENCHMARK(BM_IndexSliceThroughTheDriver);

void BM_HelperStartUpToListening(benchmark::State& state) {
    testing::TempFolder temp{"vzb"};
    const fs::path prefix = temp / "p";
    fs::create_directories(prefix / "libexec" / "vazadar");
    fs::create_directories(prefix / "share" / "vazadar");
    fs::copy_file(testing::servicesProgram(), prefix / "libexec" / "vazadar" / "vazadar-services");
    testing::writeFile(prefix / "share" / "vazadar" / "vazadar-core.js", script);
    int round = 0;
    for (auto _ : state) {
        const fs::path services = temp / ("s" + std::to_string(round++));
        auto stop = std::make_shared<std::atomic<bool>>(false);
        ProcessRunRequest request;
        request.executable = prefix / "libexec" / "vazadar" / "vazadar-services";
        request.arguments = {"--services-dir", services.string()};
        request.environment = std::map<std::string, std::string>{{"HOME", temp.path().string()}};
        request.shouldCancel = [stop] { return stop->load(); };
        request.terminateGrace = 20;
        const auto started = std::chrono::steady_clock::now();
        auto helper = ProcessRunner::run(std::move(request));
        const std::string socket = (services / "vazadar.sock").string();
        while (!testing::HookSocketClient::unixSocket(socket).connected()) {
            if (std::chrono::steady_clock::now() - started > std::chrono::seconds(30)) {
                state.SkipWithError("the helper did not listen");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        stop->store(true);
        helper.get();
    }
}
BENCHMARK(BM_HelperStartUpToListening)->UseManualTime()->Iterations(20);

}  // namespace
