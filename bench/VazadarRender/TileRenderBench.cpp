// Detail tile costs at phone size: a render whose text layer is cached, one that lays the text
// out afresh, and one whose timer ticks (a status row redraw); a preview composer tile; and
// one frame of tile travels on a busy grid. Each must stay well inside a 33 ms frame.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <map>
#include <string>

#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarRender/Tiles/NativeTileComposer.hpp"
#include "VazadarRender/Tiles/TileTravels.hpp"

namespace {

using namespace vazadar;

constexpr int W = 342, H = 254;

DetailTileText sessionText() {
    DetailTileText t(DetailTileText::Kind::session);
    t.uid = "claude-code/local/s1";
    t.title = "Parser rewrite";
    t.agent = AgentKind::claudeCode;
    t.state = "Working";
    t.activity = SessionActivity::tool;
    t.tool = "Edit";
    t.timer = "1:05";
    t.lines = {"Splitting the lexer from the parser", "Tests next"};
    return t;
}

TileImage orbFrame() {
    TileImage image = makeTileImage(CAIRO_FORMAT_ARGB32, 118, 118);
    cairo_t* cr = cairo_create(image.get());
    cairo_pattern_t* g = cairo_pattern_create_radial(59, 97, 0, 59, 97, 56);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 0.5, 0.2);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.04, 0.035, 0.03);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return image;
}

void BM_TileRenderHit(benchmark::State& state) {
    DetailTileRenderer renderer;
    auto text = sessionText();
    auto picture = DetailTileRenderer::Picture::orb(orbFrame());
    renderer.render(text, picture, W, H, {}, DetailTileRenderer::Look::phone, std::nullopt, 0);
    for (auto _ : state) {
        auto tile = renderer.render(text, picture, W, H, {}, DetailTileRenderer::Look::phone, std::nullopt, 0);
        benchmark::DoNotOptimize(tile.get());
    }
}
BENCHMARK(BM_TileRenderHit)->Unit(benchmark::kMicrosecond);

void BM_TileRenderMiss(benchmark::State& state) {
    DetailTileRenderer renderer;
    auto text = sessionText();
    auto picture = DetailTileRenderer::Picture::orb(orbFrame());
    long i = 0;
    for (auto _ : state) {
        text.title = "Parser rewrite " + std::to_string(i++);
        auto tile = renderer.render(text, picture, W, H, {}, DetailTileRenderer::Look::phone, std::nullopt, 0);
        benchmark::DoNotOptimize(tile.get());
    }
}
BENCHMARK(BM_TileRenderMiss)->Unit(benchmark::kMicrosecond);

void BM_TileRenderRowRedraw(benchmark::State& state) {
    DetailTileRenderer renderer;
    auto text = sessionText();
    auto picture = DetailTileRenderer::Picture::orb(orbFrame());
    long i = 0;
    for (auto _ : state) {
        text.timer = std::to_string(1 + (i / 60) % 9) + ":" + std::to_string(10 + i % 50);
        ++i;
        auto tile = renderer.render(text, picture, W, H, {}, DetailTileRenderer::Look::phone, std::nullopt, 0);
        benchmark::DoNotOptimize(tile.get());
    }
    state.counters["rowRedraws"] = double(renderer.timerRowRedraws());
}
BENCHMARK(BM_TileRenderRowRedraw)->Unit(benchmark::kMicrosecond);

void BM_ComposerTile(benchmark::State& state) {
    NativeTileComposer composer;
    DetailTileRenderer renderer;
    auto text = sessionText();
    TileImage orb = orbFrame();
    double t = 0;
    for (auto _ : state) {
        auto tile = composer.render(text, orb, 192, 177, renderer, Appearance::standard(), t, std::nullopt);
        t += 1.0 / 30;
        benchmark::DoNotOptimize(tile.get());
    }
}
BENCHMARK(BM_ComposerTile)->Unit(benchmark::kMicrosecond);

void BM_TileTravelsFrame(benchmark::State& state) {
    TileSurfaceGrid grid;
    for (int i = 0; i < 9; ++i) grid.frames.push_back(RectF{double(i % 3) * 350, double(i / 3) * 260, W, H});
    TileImage orb = orbFrame();
    auto page = [&](int shift) {
        std::vector<KeyContent> keys;
        for (int i = 0; i < 8; ++i) {
            SessionSnapshot s;
            s.id = "s" + std::to_string((i + shift) % 8);
            s.agent = AgentKind::claudeCode;
            s.host = "local";
            s.title = "Session " + s.id;
            s.activity = SessionActivity::thinking;
            keys.push_back(KeyContent::session(s));
        }
        keys.push_back(KeyContent::empty());
        return PadLayout(std::move(keys), PadMode::grid());
    };
    std::vector<PadLayout> layouts{page(0), page(1)};
    std::vector<std::vector<DetailTileText>> texts(2);
    for (int p = 0; p < 2; ++p)
        for (const auto& key : layouts[size_t(p)].keys) {
            DetailTileText t(DetailTileText::Kind::empty);
            if (auto s = key.as<KeyContent::Session>()) {
                t = DetailTileText(DetailTileText::Kind::session);
                t.uid = s->session.uid();
                t.title = s->session.title;
                t.activity = s->session.activity;
            }
            texts[size_t(p)].push_back(t);
        }
    std::map<int64_t, TileImage> orbs;
    for (int64_t k = 0; k < 8; ++k) orbs[k] = orb;
    TileTravels::Outset outset = [](TileSize s) { return std::min(std::trunc(s.width), std::trunc(s.height)) / 118 * 56; };
    TileTravels travels;
    double t = 800000000.0;
    long frame = 0;
    for (auto _ : state) {
        // A reshuffle every 30 frames keeps eight orbs in flight.
        size_t p = size_t((frame++ / 30) % 2);
        auto drawn = travels.advance(layouts[p], texts[p], orbs, grid, t);
        auto settled = travels.settled(orbs);
        for (int64_t k = 0; k < 9; ++k) benchmark::DoNotOptimize(travels.decoration(k, grid, outset, t));
        benchmark::DoNotOptimize(drawn.data());
        benchmark::DoNotOptimize(settled.size());
        t += 1.0 / 30;
    }
}
BENCHMARK(BM_TileTravelsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
