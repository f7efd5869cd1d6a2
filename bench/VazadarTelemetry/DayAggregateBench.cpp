#include <benchmark/benchmark.h>

#include <vector>

#include "VazadarTelemetry/Aggregates/DayAggregate.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

namespace vazadar {
namespace {

// 64 sessions of the five agents with four subagents each, most of them busy, on a dozen models.
TelemetrySample busySample() {
    const char* models[] = {"claude-opus-4-1", "Claude-Sonnet-4-5[1m]", "gpt-5-codex", "o3-mini", "glm-4.6", "qwen3:8b", "llama-3"};
    TelemetrySample sample = TelemetrySample::empty(TelemetrySettings::defaults());
    const auto& kinds = AgentKind::builtIns();
    for (int i = 0; i < 64; ++i) {
        const auto activity = i % 4 == 0 ? SessionActivity::waitingPermission : SessionActivity::tool;
        sample.sessions.push_back(testing::telemetrySession("session-" + std::to_string(i), kinds[i % kinds.size()], activity, models[i % 7], 4));
    }
    sample.keypadConnected = true;
    sample.keypadDriven = true;
    return sample;
}

// A minute of a day that has seen these sessions already: the steady state.
void BM_DayAggregateRecord(benchmark::State& state) {
    const TelemetrySample sample = busySample();
    DayAggregate day("2025-03-14", testing::telemetryEnvironment());
    day.record(sample);
    for (auto _ : state) {
        day.record(sample);
        benchmark::DoNotOptimize(day.minRunning);
    }
}
BENCHMARK(BM_DayAggregateRecord)->Unit(benchmark::kMicrosecond);

// The first minute of a new day: every identifier is new.
void BM_DayAggregateRecordNewDay(benchmark::State& state) {
    const TelemetrySample sample = busySample();
    const DayAggregate empty("2025-03-14", testing::telemetryEnvironment());
    for (auto _ : state) {
        DayAggregate day = empty;
        day.record(sample);
        benchmark::DoNotOptimize(day.minRunning);
    }
}
BENCHMARK(BM_DayAggregateRecordNewDay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
