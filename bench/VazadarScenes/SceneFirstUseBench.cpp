// Building every scripted scene on first use: one measurement in a fresh process (target under
// 20 ms), then the cost of reading them all once built.
#include <benchmark/benchmark.h>

#include "tests/VazadarScenes/SceneFixtures.hpp"

namespace vazadar {
namespace {

void BM_ScenesFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        auto scenes = testing::allScriptedScenes();
        benchmark::DoNotOptimize(scenes);
    }
}
// Registered first and run once, so the single iteration pays for every one-time build.
BENCHMARK(BM_ScenesFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ScenesReadAfterBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto scenes = testing::allScriptedScenes();
        benchmark::DoNotOptimize(scenes);
    }
}
BENCHMARK(BM_ScenesReadAfterBuild)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
