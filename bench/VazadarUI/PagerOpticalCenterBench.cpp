// Cold optical centroids: each run starts with empty caches, as the first pager bar does.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"

namespace vazadar {
namespace {

void BM_ColdShapeCentroid(benchmark::State& state) {
    for (auto _ : state) {
        PagerOpticalCenter centres;
        benchmark::DoNotOptimize(centres.shapeCentroid({2.5, 0, 0, 7.5}, CornerStyle::circular, {30, 30}));
    }
}
BENCHMARK(BM_ColdShapeCentroid)->Unit(benchmark::kMillisecond);

void BM_ColdChevronCentroid(benchmark::State& state) {
    for (auto _ : state) {
        PagerOpticalCenter centres;
        benchmark::DoNotOptimize(centres.chevronCentroid(2.2, false));
    }
}
BENCHMARK(BM_ColdChevronCentroid)->Unit(benchmark::kMillisecond);

void BM_ColdGlyphCentroids(benchmark::State& state) {
    for (auto _ : state) {
        PagerOpticalCenter centres;
        benchmark::DoNotOptimize(centres.keypadGlyphCentroid(false, 1.6));
        benchmark::DoNotOptimize(centres.phoneGlyphCentroid(PagerDeviceStatusTone::disconnected, 1.6));
        benchmark::DoNotOptimize(centres.checkSetupGlyphCentroid(CheckSetupStatus::warning, 1.6));
    }
}
BENCHMARK(BM_ColdGlyphCentroids)->Unit(benchmark::kMillisecond);

// Everything a bar at the default height asks for on its first evaluation.
void BM_ColdPagerBarOffsets(benchmark::State& state) {
    for (auto _ : state) {
        PagerOpticalCenter centres;
        for (bool next : {false, true})
            benchmark::DoNotOptimize(centres.chevronOffset(next, true, PagerBarMetrics::BottomCorners::frame, 40));
        using Segment = PagerBarMetrics::StatusSegment;
        for (Segment segment : {Segment::keypad, Segment::phone, Segment::checkSetup})
            benchmark::DoNotOptimize(centres.glyphOffset(segment, PagerDeviceStatusTone::connected,
                                                         CheckSetupStatus::ok, 40));
    }
}
BENCHMARK(BM_ColdPagerBarOffsets)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vazadar

BENCHMARK_MAIN();
