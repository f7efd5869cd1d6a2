// The scene catalogue: its first use (all 262 scenes and the simulator's slot map; target under
// 150 ms, made off the GUI thread), a lookup once built (target under 20 us), and the state rows
// of the longest simulator clip (target under 50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "VazadarScenes/Catalog/SceneCatalog.hpp"
#include "VazadarScenes/Simulator/KeypadSimClip.hpp"
#include "VazadarScenes/Simulator/KeypadSimStateRow.hpp"

namespace vazadar {
namespace {

void BM_CatalogueFirstUse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Scene::named("hero-motion"));
}
// Registered first and run once, so the single iteration pays for every one-time build.
BENCHMARK(BM_CatalogueFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

// The last scene of the scan, and a name that is not there.
void BM_SceneLookup(benchmark::State& state) {
    const char* name = state.range(0) ? "launch-keypad-by-agent-110-dark" : "no-such-scene";
    (void)Scene::named(name);
    for (auto _ : state) benchmark::DoNotOptimize(Scene::named(name));
}
BENCHMARK(BM_SceneLookup)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_LongestClipStateRows(benchmark::State& state) {
    const auto clips = KeypadSimClip::all();
    const auto longest =
        *std::max_element(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.frames < b.frames; });
    (void)longest.scene(KeypadTheme::frosted, SiteMatte::dark);
    for (auto _ : state) benchmark::DoNotOptimize(longest.stateRows(KeypadTheme::frosted, SiteMatte::dark));
    state.SetLabel(longest.name + ", " + std::to_string(longest.frames) + " frames");
}
BENCHMARK(BM_LongestClipStateRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vazadar
