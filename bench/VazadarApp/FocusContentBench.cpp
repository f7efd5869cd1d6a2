#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

namespace {

constexpr double baseTime = 800000000.0;

void FocusContentWithAFullTranscript(benchmark::State& state) {
    auto s = testing::session("f", 0, SessionActivity::streaming);
    s.activitySince = Date{baseTime - 75};
    s.model = "opus";
    s.subagentCount = 2;
    // A full log: 24 entries, messages of 4000 characters between tool entries.
    FocusTranscripts transcripts;
    for (int i = 0; i < 30; ++i) {
        s.toolLabel = "Edit  src/file" + std::to_string(i) + ".cpp";
        s.messageText = std::string(4000, char('a' + i % 26));
        s.messageID = "m" + std::to_string(i);
        transcripts.observe(s);
    }
    std::vector<SessionSnapshot> sessions{s};
    const PadPlan plan = PadLayoutPlanner::plan(sessions, 0, PadMode::focus(s.uid()));
    const auto focus = PadFocusBuilder::make(plan.layout);
    const auto& log = transcripts.logs.at(s.uid());
    const HubSummary hub = PadLayoutPlanner::hubSummary(sessions, 0, "HID", std::nullopt);
    if (log.entries.size() != FocusTranscripts::maxEntries) state.SkipWithError("the log is not full");
    const Date now{baseTime};
    for (auto _ : state) {
        auto content = FocusContent::make(plan.layout, focus, now, &log, hub);
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(FocusContentWithAFullTranscript);

}  // namespace
