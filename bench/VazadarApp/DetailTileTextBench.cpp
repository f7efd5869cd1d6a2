#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

namespace {

constexpr double baseTime = 800000000.0;

std::vector<SessionSnapshot> page() {
    std::vector<SessionSnapshot> out;
    const SessionActivity acts[8] = {SessionActivity::thinking, SessionActivity::tool, SessionActivity::streaming,
                                     SessionActivity::waitingPermission, SessionActivity::idle,
                                     SessionActivity::error, SessionActivity::compacting, SessionActivity::done};
    for (int i = 0; i < 8; ++i) {
        auto s = testing::session("s" + std::to_string(i), i, acts[i], i == 3 ? "build-box" : "local");
        s.activitySince = Date{baseTime - 75};
        s.lastEventAt = Date{baseTime - 40};
        s.statusDetail = "Reading the build files\nand more";
        s.toolLabel = "Edit  src/parser.cpp";
        s.messageText = "Writing the new parser: every token now carries its source range.\n\nThe tests cover it.";
        s.subagentCount = i % 3;
        if (acts[i] == SessionActivity::waitingPermission) {
            s.pendingApproval = PendingApprovalInfo{};
            s.pendingApproval->toolName = "Bash";
            s.pendingApproval->command = "npm test -- --watch=false";
        }
        out.push_back(std::move(s));
    }
    return out;
}

void DetailTileTextOfANineKeyPage(benchmark::State& state) {
    const auto sessions = page();
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::grid());
    const Date now{baseTime};
    for (auto _ : state) {
        for (const auto& key : plan.layout.keys) {
            auto text = DetailTileTextBuilder::make(key, now);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * 9);
}
BENCHMARK(DetailTileTextOfANineKeyPage);

}  // namespace
