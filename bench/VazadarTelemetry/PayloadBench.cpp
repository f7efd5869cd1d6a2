#include <benchmark/benchmark.h>

#include "VazadarTelemetry/Upload/Payload.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

namespace vazadar {
namespace {

// The worst-case day with 16 exit records of 32 frames: the trimming loop encodes the body
// again for every record it trims.
void BM_PayloadWorstCaseDay(benchmark::State& state) {
    Payload payload;
    payload.day = testing::worstCaseDay();
    payload.mid = "q1w2e3r4t5y6u7i8o9p0aS";
    payload.idSrc = MachineIDSource::hw;
    payload.partial = true;
    for (int i = 0; i < 16; ++i) payload.exits.push_back(testing::crashRecord(i, 32));
    for (auto _ : state) {
        auto body = Payload::bounded(payload);
        if (!body) state.SkipWithError("no body");
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_PayloadWorstCaseDay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
