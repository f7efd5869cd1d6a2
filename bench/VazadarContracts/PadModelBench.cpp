#include <benchmark/benchmark.h>

#include "OrbPalette.hpp"

namespace vazadar {
namespace {

const AdapterPaletteSpec& builtInSpec(int64_t index) {
    static const AdapterPaletteSpec* specs[] = {&AdapterPaletteSpec::claudeCode, &AdapterPaletteSpec::codex,
                                                &AdapterPaletteSpec::zcode, &AdapterPaletteSpec::antigravity,
                                                &AdapterPaletteSpec::kimiCode};
    return *specs[index];
}

const char* builtInName(int64_t index) {
    static const char* names[] = {"claudeCode", "codex", "zcode", "antigravity", "kimiCode"};
    return names[index];
}

// The raw derivation, as renderers pay it on a cache miss.
void BM_OrbPaletteDerive(benchmark::State& state) {
    const AdapterPaletteSpec& spec = builtInSpec(state.range(0));
    state.SetLabel(builtInName(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OrbPalette::derive(spec));
}
BENCHMARK(BM_OrbPaletteDerive)->DenseRange(0, 4);

// The full resolution: derivation, reference colours and the proximity check.
void BM_OrbPaletteForSpec(benchmark::State& state) {
    const AdapterPaletteSpec& spec = builtInSpec(state.range(0));
    state.SetLabel(builtInName(state.range(0)));
    OrbPalette::proximityCandidates();  // built once per process
    for (auto _ : state) benchmark::DoNotOptimize(OrbPalette::forSpec(spec));
}
BENCHMARK(BM_OrbPaletteForSpec)->DenseRange(0, 4);

}  // namespace
}  // namespace vazadar
