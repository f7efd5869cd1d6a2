#include <benchmark/benchmark.h>

#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"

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

SessionSnapshot benchSession(int index) {
    SessionSnapshot s;
    s.id = "5f0c6f1e-9a7b-4c1e-8d2a-" + std::to_string(100000000000 + index);
    s.agent = index % 2 ? AgentKind::codex : AgentKind::claudeCode;
    s.host = "local";
    s.title = "Refactor the session tracker " + std::to_string(index);
    s.cwd = "/home/user/src/project-" + std::to_string(index);
    s.project = "project-" + std::to_string(index);
    s.model = "model-large";
    s.activity = SessionActivity::streaming;
    s.toolLabel = "Edit VazadarContracts/PadLayout.cpp";
    s.messageText = std::string(400, 'x');
    s.slot = index;
    for (int k = 0; k < 3; ++k) {
        SubagentSnapshot sub;
        sub.id = "agent-" + std::to_string(k);
        sub.parentUID = s.uid();
        sub.name = "Explore";
        s.subagents.push_back(sub);
    }
    return s;
}

// A grid page: eight session keys and the hub.
PadLayout benchLayout() {
    std::vector<SessionSnapshot> list;
    for (int i = 0; i < 8; ++i) list.push_back(benchSession(i));
    std::vector<KeyContent> keys;
    for (const auto& s : list) keys.push_back(KeyContent::session(s));
    keys.push_back(KeyContent::hub(HubSummary::build(list, 0, "Grid")));
    return PadLayout(std::move(keys), PadMode::grid());
}

// Equal layouts: every key is compared in full.
void BM_PadLayoutEqualitySame(benchmark::State& state) {
    const PadLayout a = benchLayout();
    const PadLayout b = benchLayout();
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_PadLayoutEqualitySame);

// Layouts that differ only in the last session key's streamed text.
void BM_PadLayoutEqualityLastKeyDiffers(benchmark::State& state) {
    const PadLayout a = benchLayout();
    PadLayout b = benchLayout();
    SessionSnapshot changed = benchSession(7);
    changed.messageText->back() = 'y';
    (void)b.setKey(KeyContent::session(changed), 7);
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_PadLayoutEqualityLastKeyDiffers);

void BM_PadLayoutHash(benchmark::State& state) {
    const PadLayout a = benchLayout();
    for (auto _ : state) benchmark::DoNotOptimize(std::hash<PadLayout>{}(a));
}
BENCHMARK(BM_PadLayoutHash);

}  // namespace
}  // namespace vazadar
