#include <benchmark/benchmark.h>

#include <cairo.h>

#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"

using namespace vazadar;

namespace {

// A tile-like picture: a dark ground, a soft disc and some text-like bars.
cairo_surface_t* picture(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.05, 0.04, 0.03);
    cairo_paint(cr);
    cairo_pattern_t* glow = cairo_pattern_create_radial(width * 0.25, height * 0.5, 0, width * 0.25, height * 0.5, height * 0.4);
    cairo_pattern_add_color_stop_rgb(glow, 0, 1.0, 0.7, 0.3);
    cairo_pattern_add_color_stop_rgb(glow, 1, 0.05, 0.04, 0.03);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_set_source_rgb(cr, 0.95, 0.91, 0.86);
    for (int row = 0; row < 6; ++row)
        cairo_rectangle(cr, width * 0.5, height * (0.15 + 0.12 * row), width * (0.2 + 0.04 * (row % 3)), height * 0.05);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

void TileJPEG(benchmark::State& state) {
    cairo_surface_t* s = picture(int(state.range(0)), int(state.range(1)));
    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = encodeTileJPEG(s);
        if (!jpeg) {
            state.SkipWithError("refused");
            break;
        }
        bytes = jpeg->size();
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["bytes"] = double(bytes);
    cairo_surface_destroy(s);
}
// A phone tile (the keypad shape at 2x), a phone hub strip and the focus canvas.
BENCHMARK(TileJPEG)->Args({384, 208})->Args({1176, 128})->Args({1176, 648});

}  // namespace
