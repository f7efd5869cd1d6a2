// The hue ring: its first draw for a template (120 palette derivations fill the segment
// cache) and a redraw while dragging (paths only).
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/Agents/HueRingGeometry.hpp"
#include "Vazadar/VazadarUI/Agents/HueRing.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

HueRing::Values values(const AdapterPaletteSpec& spec, double hue) {
    return {hue, spec.resolvedBaseHue(), spec, 0xD9A441};
}

void BM_HueRingFirstDraw(benchmark::State& state) {
    testing::qtTestApplication();
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    double chroma = 0.5;
    for (auto _ : state) {
        // A template never seen before, so the segment colours are derived again.
        auto spec = AdapterPaletteSpec::claudeCode;
        spec.chroma = chroma;
        chroma += 1e-6;
        HueRing ring(values(spec, 200), 150, {}, {});
        ring.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HueRingFirstDraw)->Unit(benchmark::kMillisecond);

void BM_HueRingDragRedraw(benchmark::State& state) {
    testing::qtTestApplication();
    QImage image(150, 150, QImage::Format_ARGB32_Premultiplied);
    const auto spec = AdapterPaletteSpec::claudeCode;
    HueRing ring(values(spec, 200), 150, {}, {});
    ring.render(&image);
    double hue = 80;
    for (auto _ : state) {
        hue = hue >= 340 ? 80 : hue + 1;
        ring.setValues(values(spec, hue));
        ring.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_HueRingDragRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vazadar
