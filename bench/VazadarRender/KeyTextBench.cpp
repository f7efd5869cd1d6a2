// Key text costs: one line laid out and drawn (cache hit and miss), a whole session key
// text block, and font registration with FontSet construction at start-up.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "VazadarRender/Text/SessionKeyText.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace {

using namespace vazadar;

const FontSet& fonts() {
    static FontSetRef set = FontSet::make();
    return *set;
}

struct Key {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 118, 118);
    cairo_t* cr = cairo_create(surface);
    Canvas canvas{cr};
    ~Key() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void BM_LineLayoutCacheHit(benchmark::State& state) {
    const FontSet& f = fonts();
    TextLines::clearThreadCache();
    for (auto _ : state) {
        auto line = TextLines::line("Thinking about the parser", f.head, RGBAColor{1, 1, 1, 1}, true);
        benchmark::DoNotOptimize(line->width());
    }
}
BENCHMARK(BM_LineLayoutCacheHit);

void BM_LineLayoutCacheMiss(benchmark::State& state) {
    const FontSet& f = fonts();
    long i = 0;
    for (auto _ : state) {
        auto line = TextLines::line("Thinking about " + std::to_string(i++), f.head, RGBAColor{1, 1, 1, 1}, true);
        benchmark::DoNotOptimize(line->width());
    }
}
BENCHMARK(BM_LineLayoutCacheMiss);

void BM_StampLineCacheHit(benchmark::State& state) {
    const FontSet& f = fonts();
    Key key;
    for (auto _ : state) {
        stampKeyTextLine(key.canvas, "Thinking hard", 9, 36, 100, f.head, RGBAColor::fromRGB(0xF2E8DC), 1);
    }
}
BENCHMARK(BM_StampLineCacheHit);

void BM_StampLineCacheMiss(benchmark::State& state) {
    const FontSet& f = fonts();
    Key key;
    long i = 0;
    for (auto _ : state) {
        stampKeyTextLine(key.canvas, "Thinking " + std::to_string(i++), 9, 36, 100, f.head, RGBAColor::fromRGB(0xF2E8DC), 1);
    }
}
BENCHMARK(BM_StampLineCacheMiss);

void BM_SessionKeyTextBlock(benchmark::State& state) {
    const FontSet& f = fonts();
    Key key;
    SessionKeyTextInput in;
    in.name = "Parser rewrite with a long name";
    in.phase.state = OrbState::tool;
    in.phase.t0 = 1000;
    in.phase.line2 = "Bash";
    in.phase.line3 = "cargo test --workspace --all-features";
    in.mark = KeyGlyph::Mark::monogram("Cc");
    in.isRemote = true;
    double now = 1000;
    for (auto _ : state) {
        in.now = now;
        now += 1.0 / 30;
        drawSessionKeyText(key.canvas, in, f, PaletteSet::standard());
    }
}
BENCHMARK(BM_SessionKeyTextBlock);

void BM_StreamingKeyTextBlock(benchmark::State& state) {
    const FontSet& f = fonts();
    Key key;
    SessionKeyTextInput in;
    in.name = "Docs";
    in.phase.state = OrbState::streaming;
    in.phase.stream = "The parser now keeps every token it reads, so errors point at the right column and line.";
    double now = 0;
    for (auto _ : state) {
        in.now = now;
        now += 1.0 / 30;
        if (now > 4) now = 0;
        drawSessionKeyText(key.canvas, in, f, PaletteSet::standard());
    }
}
BENCHMARK(BM_StreamingKeyTextBlock);

void BM_FontSetConstruction(benchmark::State& state) {
    fonts();  // the first registration happens once per process
    for (auto _ : state) benchmark::DoNotOptimize(FontSet::make());
}
BENCHMARK(BM_FontSetConstruction)->Iterations(200)->Unit(benchmark::kMillisecond);  // each writes a log line

void BM_FontFileRegistration(benchmark::State& state) {
    namespace fs = std::filesystem;
    auto source = fontCacheDirectory();
    if (!source || !RenderResources::hasShippedFonts(*source)) {
        state.SkipWithError("fonts not installed");
        return;
    }
    char pattern[] = "/tmp/vazadar-bench-fonts-XXXXXX";
    fs::path dir = mkdtemp(pattern);
    long i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::path copy = dir / ("Code" + std::to_string(i++) + ".ttf");
        fs::copy_file(*source / "GoogleSansCode[wght].ttf", copy);
        state.ResumeTiming();
        benchmark::DoNotOptimize(registerFontFile(copy));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_FontFileRegistration)->Iterations(50)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_StampLineNoShadow(benchmark::State& state) {
    const vazadar::FontSet& f = fonts();
    Key key;
    for (auto _ : state) {
        vazadar::stampKeyTextLineUnshadowed(key.canvas, "Thinking hard", 9, 36, 100, f.head,
                                            vazadar::RGBAColor::fromRGB(0xF2E8DC));
    }
}
BENCHMARK(BM_StampLineNoShadow);
}  // namespace
