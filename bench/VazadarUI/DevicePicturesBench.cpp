// The keypad picture's drawn body at the settings card's 299 points: drawn anew (a new size or
// appearance) and taken from its cache (every other redraw, such as a new key composite).
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarUI/Settings/Pictures/KeypadHardware.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

constexpr double unitAt299 = 299.0 / 1000;

void BM_KeypadBodyCold(benchmark::State& state) {
    testing::qtTestApplication();
    for (auto _ : state) {
        QImage body = pictures::KeypadHardware::draw(unitAt299, true, 1);
        benchmark::DoNotOptimize(body.constBits());
    }
}
BENCHMARK(BM_KeypadBodyCold)->Unit(benchmark::kMillisecond);

void BM_KeypadBodyCached(benchmark::State& state) {
    testing::qtTestApplication();
    pictures::KeypadHardware hardware;
    hardware.image(unitAt299, true, 1);
    for (auto _ : state) benchmark::DoNotOptimize(hardware.image(unitAt299, true, 1).constBits());
    state.counters["draws"] = double(hardware.draws());
}
BENCHMARK(BM_KeypadBodyCached)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vazadar
