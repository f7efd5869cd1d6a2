#include <benchmark/benchmark.h>

#include <malloc.h>

#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

using namespace vazadar;

namespace {

constexpr double baseTime = 800000000.0;

SessionSnapshot session(int i, SessionActivity activity) {
    SessionSnapshot s;
    s.id = "bench-" + std::to_string(i);
    s.agent = i % 2 ? AgentKind::codex : AgentKind::claudeCode;
    s.host = "local";
    s.title = "Session " + std::to_string(i);
    s.activity = activity;
    s.activitySince = Date{baseTime - 40};
    s.lastEventAt = Date{baseTime - 40};
    s.statusDetail = "Reading the build files";
    if (activity == SessionActivity::streaming) {
        s.messageText = "Writing the new parser: every token now carries its source range so errors can point at "
                        "the exact column, and the tests cover the empty input too.";
        s.messageID = "m";
    }
    if (activity == SessionActivity::tool) {
        s.toolLabel = "Edit  src/parser.cpp";
        s.toolKind = ToolKind::edit;
    }
    return s;
}

PadLayout busyPage() {
    const SessionActivity acts[8] = {SessionActivity::thinking, SessionActivity::tool, SessionActivity::streaming,
                                     SessionActivity::waitingPermission, SessionActivity::thinking,
                                     SessionActivity::error, SessionActivity::compacting, SessionActivity::streaming};
    std::vector<KeyContent> keys;
    for (int i = 0; i < 8; ++i) keys.push_back(KeyContent::session(session(i, acts[i])));
    keys.push_back(KeyContent::hub(HubSummary::make({{SessionActivity::thinking, 3}, {SessionActivity::waitingPermission, 1}},
                                                    {}, 0, 1, "All", {}, AgentKind::claudeCode,
                                                    {{AgentKind::claudeCode, 4}}, std::nullopt)));
    return PadLayout(keys, PadMode::grid());
}

void runFrames(benchmark::State& state, unsigned helpers) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    renderer->setHelperThreads(helpers);
    PadLayout page = busyPage();
    double t = baseTime;
    size_t images = 0, bytes = 0;
    for (auto _ : state) {
        t += 1.0 / 30.0;
        auto out = renderer->render(page, t);
        images += out.size();
        for (const auto& img : out) bytes += img.jpeg.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["keys/frame"] = benchmark::Counter(double(images) / double(state.iterations()));
    state.counters["bytes/key"] = benchmark::Counter(images ? double(bytes) / double(images) : 0);
}

}  // namespace

// One thinking key rendered and encoded per iteration (its orb moves every frame).
static void BM_OneKeyRenderAndEncode(benchmark::State& state) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    renderer->setHelperThreads(0);
    std::vector<KeyContent> keys(9, KeyContent::empty());
    keys[4] = KeyContent::session(session(4, SessionActivity::thinking));
    PadLayout page(keys, PadMode::grid());
    double t = baseTime;
    renderer->render(page, t);
    for (auto _ : state) {
        t += 1.0 / 30.0;
        benchmark::DoNotOptimize(renderer->render(page, t));
    }
}
BENCHMARK(BM_OneKeyRenderAndEncode)->Unit(benchmark::kMillisecond);

static void BM_FrameNineKeysOneCore(benchmark::State& state) { runFrames(state, 0); }
BENCHMARK(BM_FrameNineKeysOneCore)->Unit(benchmark::kMillisecond);

static void BM_FrameNineKeysParallel(benchmark::State& state) { runFrames(state, ConcurrentPerform::defaultHelpers()); }
BENCHMARK(BM_FrameNineKeysParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full dimming search of a key whose light never fits: fifty levels, then no text variant.
static void BM_WorstCaseDimmingSearch(benchmark::State& state) {
    KeyWorker w(1, std::make_shared<KeyJPEGEncoder>());
    uint32_t h = 1;
    for (auto& q : w.light) {
        h = h * 1664525u + 1013904223u;
        float v = float(h >> 8 & 0xFFFF) / 65535.0f;
        q = Quad{v, 1 - v, v * v, 0};
    }
    SessionJob job;
    job.uid = "worst";
    job.cur.state = OrbState::thinking;
    KeyWorker::TextPass pass;
    int64_t steps = 0;
    for (auto _ : state) {
        w.forget();
        auto fit = w.fitSessionKey(job, 0, pass, std::nullopt, 78, std::nullopt);
        benchmark::DoNotOptimize(fit);
        steps = w.sessionGovernorNeeded;
    }
    state.counters["level needed"] = benchmark::Counter(double(steps));
}
BENCHMARK(BM_WorstCaseDimmingSearch)->Unit(benchmark::kMillisecond);

// Export at a high scale: time per export and the heap the scratch keeps.
static void BM_ExportScale(benchmark::State& state) {
    const int64_t scale = state.range(0);
    auto renderer = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    PadLayout page = busyPage();
    size_t before = mallinfo2().uordblks + mallinfo2().hblkhd;
    double t = baseTime;
    for (auto _ : state) {
        t += 1.0 / 30.0;
        benchmark::DoNotOptimize(renderer->exportKeys(page, scale, t));
    }
    size_t after = mallinfo2().uordblks + mallinfo2().hblkhd;
    state.counters["heap MB"] = benchmark::Counter(double(after > before ? after - before : 0) / 1e6);
}
BENCHMARK(BM_ExportScale)->Arg(2)->Arg(11)->Iterations(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
