// The player asks "hero-motion" for its sessions five times a second: timeline fold, sort of
// eight and eight snapshots (target under 50 µs).
#include <benchmark/benchmark.h>

#include "VazadarDemoTimeline/HeroMotionTimeline.hpp"
#include "VazadarScenes/Scripts/HeroScenes.hpp"

namespace vazadar {
namespace {

void BM_HeroMotionSessions(benchmark::State& state) {
    const Scene scene = heroMotionScene();
    double t = 0;
    for (auto _ : state) {
        auto sessions = scene.sessions(t);
        benchmark::DoNotOptimize(sessions);
        t += 0.2;
    }
}
BENCHMARK(BM_HeroMotionSessions)->Unit(benchmark::kMicrosecond);

void BM_HeroMotionTimelineFrame(benchmark::State& state) {
    const HeroMotionTimeline::Streams streams{std::string(heroStreamText), std::string(heroStreamText)};
    double t = 0;
    for (auto _ : state) {
        auto frame = HeroMotionTimeline::frame(t, streams);
        benchmark::DoNotOptimize(frame);
        t += 0.2;
    }
}
BENCHMARK(BM_HeroMotionTimelineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
