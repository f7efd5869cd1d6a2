// The detail tile worker's nine phone tiles drawn cold and reused, tile JPEGs, focus markdown
// on an adversarial 4,000-character line, the mirror's whole-pad composite, and an orb cut from
// a pad key against an orb rendered on its own.
#include <benchmark/benchmark.h>

#include "Vazadar/VazadarApp/DetailTiles/DetailTileRenderWorker.hpp"
#include "Vazadar/VazadarApp/DetailTiles/FocusMarkdown.hpp"
#include "Vazadar/VazadarApp/DetailTiles/OrbRasterCache.hpp"
#include "Vazadar/VazadarApp/Focus/TileJPEG.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarRender/Keys/KeypadRendererCapabilities.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "tests/support/SessionSnapshots.hpp"

using namespace vazadar;

namespace {

DetailTileJob nineSessions() {
    std::vector<SessionSnapshot> all;
    for (int i = 0; i < 9; ++i) {
        auto s = testing::session("s" + std::to_string(i), i, i % 2 ? SessionActivity::thinking : SessionActivity::idle);
        s.title = "Session " + std::to_string(i);
        s.messageText = "Running the unit tests of module " + std::to_string(i);
        all.push_back(std::move(s));
    }
    DetailTileJob job;
    job.plan = PadLayoutPlanner::plan(all, 0, PadMode::grid());
    job.appearance = Appearance::standard();
    job.time = 800000000;
    job.still = true;
    return job;
}

struct Worker {
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    DetailTileRenderWorker worker{main, {}, "bench", [] { return false; }};
    Worker() { worker.setPhoneLayouts({*PadTileLayout::rect(240, 180, 500, 120)}); }
};

void BM_NineTilesCold(benchmark::State& state) {
    Worker w;
    DetailTileJob job = nineSessions();
    bool flip = false;
    for (auto _ : state) {
        job.appearance.brightness = (flip = !flip) ? 0.9 : 1.0;  // a new look empties the tile cache
        w.worker.submit(job);
        benchmark::DoNotOptimize(w.worker.counts());
    }
}
BENCHMARK(BM_NineTilesCold)->Unit(benchmark::kMillisecond);

void BM_NineTilesReused(benchmark::State& state) {
    Worker w;
    const DetailTileJob job = nineSessions();
    w.worker.submit(job);
    w.worker.counts();
    for (auto _ : state) {
        w.worker.submit(job);
        benchmark::DoNotOptimize(w.worker.counts());
    }
}
BENCHMARK(BM_NineTilesReused)->Unit(benchmark::kMicrosecond);

void BM_TileJPEGs(benchmark::State& state) {
    DetailTileRenderer renderer;
    std::vector<TileImage> tiles;
    const DetailTileJob job = nineSessions();
    for (const auto& content : job.plan.layout.keys) {
        DetailTileText text(DetailTileText::Kind::session);
        text.title = "Session";
        text.lines = {"Running the unit tests"};
        (void)content;
        tiles.push_back(renderer.render(text, std::nullopt, 240, 180, {}, TileLook::phone, std::nullopt, 0));
    }
    for (auto _ : state)
        for (const auto& tile : tiles) benchmark::DoNotOptimize(encodeTileJPEG(tile.get()));
}
BENCHMARK(BM_TileJPEGs)->Unit(benchmark::kMillisecond);

void BM_MarkdownAdversarialLine(benchmark::State& state) {
    std::string line;
    const char* pattern = "*_`[a](";
    for (size_t i = 0; line.size() < 4000; ++i) line += pattern[i % 7];
    for (auto _ : state) benchmark::DoNotOptimize(FocusMarkdown::parse(line));
}
BENCHMARK(BM_MarkdownAdversarialLine)->Unit(benchmark::kMicrosecond);

void BM_PreviewComposite(benchmark::State& state) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    const PadPlan plan = nineSessions().plan;
    double t = 800000000;
    for (auto _ : state) {
        t += 1.0 / 30;
        benchmark::DoNotOptimize(PadImage::fromRaster(renderer->exportPanel(plan.layout, 2, std::nullopt, t)));
    }
}
BENCHMARK(BM_PreviewComposite)->Unit(benchmark::kMillisecond);

OrbImageState orbState() {
    OrbImageState s;
    s.palette = Appearance::standard().paletteSpec(AgentKind::claudeCode);
    s.activity = SessionActivity::thinking;
    s.since = Date{800000000};
    s.id = "orb";
    s.pixels = 64;
    return s;
}

void BM_OrbCutFromPadKey(benchmark::State& state) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    auto key = PadImage::fromRaster(*renderer->exportKey(orbState().snapshot(), 800000000));
    for (auto _ : state) benchmark::DoNotOptimize(OrbRasterCache::cutOrb(key->surface(), 1, 64));
}
BENCHMARK(BM_OrbCutFromPadKey)->Unit(benchmark::kMicrosecond);

void BM_OrbOwnRender(benchmark::State& state) {
    OrbRasterCache cache;
    cache.setVisible(true);
    double t = 800000000;
    for (auto _ : state) {
        t += 1.0 / 15;  // a new frame every time
        benchmark::DoNotOptimize(cache.image(orbState(), t));
    }
}
BENCHMARK(BM_OrbOwnRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
