#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

namespace {

std::vector<SessionSnapshot> snapshots(int count) {
    std::vector<SessionSnapshot> out;
    for (int i = 0; i < count; ++i) {
        // Some slots are shared, so ties by host and id are sorted too.
        auto s = testing::session("s" + std::to_string(i), (i * 7) % (count - 50), sessionActivityAllCases[i % 12],
                                  i % 5 ? "local" : "host-" + std::to_string(i % 3));
        out.push_back(std::move(s));
    }
    return out;
}

void PagerBarModelFromThousandSnapshots(benchmark::State& state) {
    const auto sessions = snapshots(1000);
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 3, PadMode::grid());
    for (auto _ : state) {
        auto model = PagerBarModel::make(plan, sessions);
        benchmark::DoNotOptimize(model);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(sessions.size()));
}
BENCHMARK(PagerBarModelFromThousandSnapshots);

}  // namespace
