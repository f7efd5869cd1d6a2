// The windows' palette cache: a hit against deriving the palette afresh.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Settings/OrbPaletteCache.hpp"

namespace vazadar {
namespace {

const std::unordered_map<AgentKind, AdapterPaletteSpec> noSpecs;

void BM_PaletteCacheHit(benchmark::State& state) {
    OrbPaletteCache cache;
    cache.cached(AgentKind::codex, noSpecs);
    for (auto _ : state) benchmark::DoNotOptimize(cache.cached(AgentKind::codex, noSpecs));
}
BENCHMARK(BM_PaletteCacheHit);

void BM_PaletteFreshDerivation(benchmark::State& state) {
    const auto spec = AdapterPaletteSpec::defaults(AgentKind::codex);
    for (auto _ : state) benchmark::DoNotOptimize(OrbPalette::forSpec(spec));
}
BENCHMARK(BM_PaletteFreshDerivation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
