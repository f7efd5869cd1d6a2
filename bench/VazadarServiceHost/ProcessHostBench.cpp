// The process host: listing a run's processes with about a thousand processes on the machine,
// and one spawn through bubblewrap against a plain one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "VazadarServiceHost/Spawn/BwrapPolicy.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "tests/support/TempFolder.hpp"

namespace {

using namespace vazadar;
namespace fs = std::filesystem;

SpawnRecord spawnOrAbort(const SpawnRequest& request) {
    auto record = ProcessHost::spawn(request);
    if (!record) std::abort();
    return *record;
}

SpawnRequest sleeper() {
    SpawnRequest request;
    request.executablePath = "/bin/sleep";
    request.arguments = {"1000"};
    return request;
}

void OwnedProcessesAmongAThousand(benchmark::State& state) {
    std::vector<SpawnRecord> others;
    for (int i = 0; i < 1000; ++i) others.push_back(spawnOrAbort(sleeper()));
    const SpawnRecord run = spawnOrAbort(sleeper());
    size_t owned = 0;
    for (auto _ : state) owned = ProcessHost::ownedProcesses(run).size();
    state.counters["owned"] = static_cast<double>(owned);
    const TerminationPolicy quick{1, 5, 1};
    for (const auto& record : others) ProcessHost::terminate(record, quick);
    ProcessHost::terminate(run, quick);
}
BENCHMARK(OwnedProcessesAmongAThousand)->Unit(benchmark::kMillisecond);

void SpawnAndWait(benchmark::State& state, bool sandboxed) {
    testing::TempFolder temp{"vzbench"};
    for (const char* folder : {"home", "tmp", "workspace", "services"}) fs::create_directories(temp / folder);
    SpawnRequest request;
    request.executablePath = "/bin/true";
    if (sandboxed) {
        auto roots = SandboxProfile::Roots::make((temp / "workspace").string(), (temp / "home").string(), (temp / "tmp").string(),
                                                 {(temp / "services").string()}, {"/usr/bin"}, std::nullopt, std::nullopt);
        auto options = BwrapPolicy::arguments(SandboxProfile::Variant::investigate, *roots, (temp / "services").string());
        if (!options) std::abort();
        request.sandboxArguments = *options;
    }
    for (auto _ : state) {
        const SpawnRecord record = spawnOrAbort(request);
        // A tight look instead of waitForExit's 20 ms polls, so the spawn's own cost shows.
        while (ProcessHost::processState(record) == OwnedProcessState::stillOurs) {
        }
        if (ProcessHost::waitForExit(record, 60) != 0) {
            state.SkipWithError("the child did not exit with 0 (is bwrap usable here?)");
            break;
        }
    }
}
BENCHMARK_CAPTURE(SpawnAndWait, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SpawnAndWait, bwrap, true)->Unit(benchmark::kMillisecond);

}  // namespace
