#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Popover/PopoverModelBuilder.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

namespace {

PopoverModelSource source(int count) {
    PopoverModelSource s;
    for (int i = 0; i < count; ++i) {
        s.sessions.push_back(testing::session("s" + std::to_string(i), i, sessionActivityAllCases[i % 12],
                                              "local", i % 2 ? AgentKind::codex : AgentKind::claudeCode));
    }
    s.takeover = TakeoverState::seized();
    s.hookState = HookServerState::listening(47800);
    s.hookEndpoint = HookEndpoint::tcp(47800);
    s.keypadSnapshot = PadLayoutPlanner::plan(s.sessions, 2, PadMode::grid());
    s.popoverDetailTiles = PopoverDetailTiles{*s.keypadSnapshot, {}, {}};
    return s;
}

// One rebuild of the popover model, as every controller change causes.
void PopoverModelFor200Sessions(benchmark::State& state) {
    const auto s = source(200);
    for (auto _ : state) {
        auto model = buildPopoverModel(s);
        benchmark::DoNotOptimize(model);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.sessions.size()));
}
BENCHMARK(PopoverModelFor200Sessions);

// The effective plan without a keypad plan plans the grid afresh.
void PopoverEffectivePlanWithoutSnapshot(benchmark::State& state) {
    auto s = source(200);
    s.keypadSnapshot.reset();
    s.popoverDetailTiles.reset();
    const auto model = buildPopoverModel(s);
    for (auto _ : state) {
        auto plan = model.effectivePlan();
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(PopoverEffectivePlanWithoutSnapshot);

}  // namespace
