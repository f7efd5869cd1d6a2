#include <benchmark/benchmark.h>

#include <cairo.h>
#include <malloc.h>
#include <pango/pangocairo.h>
#include <time.h>

#include <algorithm>

#include "VazadarPlatform/Image/JPEGCompressor.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "tests/VazadarRender/Keys/FrostedKeypadRendererTestAccess.hpp"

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

uint64_t threadCPU() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

// What a plain program pays for the same frame: every traced line laid out anew with Pango
// and drawn with Cairo on nine 118 x 118 surfaces, then one libjpeg encode of each surface
// at the quality the renderer chose for that key.
class BaselineFrame {
public:
    BaselineFrame(FrostedKeypadRenderer& renderer, const PadLayout& page, double t) {
        KeyTextTrace trace;
        {
            KeyTextTrace::Installation installed(trace);
            renderer.render(page, t);
        }
        stamps_ = std::move(trace.stamps);
        for (int64_t i = 0; i < 9; ++i) {
            auto q = FrostedKeypadRendererTestAccess::lastQuality(renderer, i);
            qualities_.push_back(q ? *q : 78);
        }
    }

    size_t run() {
        size_t bytes = 0;
        const size_t keys = qualities_.size();
        for (size_t k = 0; k < keys; ++k) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 118, 118);
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgb(cr, 11 / 255.0, 9 / 255.0, 8 / 255.0);
            cairo_paint(cr);
            for (size_t s = k * stamps_.size() / keys; s < (k + 1) * stamps_.size() / keys; ++s) {
                const KeyTextTrace::Stamp& st = stamps_[s];
                PangoLayout* layout = pango_layout_new(threadPangoContext());
                pango_layout_set_font_description(layout, st.font->description());
                pango_layout_set_text(layout, st.text.data(), int(st.text.size()));
                if (st.maxWidth < 1000) {
                    pango_layout_set_width(layout, int(st.maxWidth * PANGO_SCALE));
                    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                }
                cairo_set_source_rgba(cr, st.color.red, st.color.green, st.color.blue, st.color.alpha);
                cairo_move_to(cr, st.x, st.baseline);
                pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
                g_object_unref(layout);
            }
            cairo_surface_flush(surface);
            auto jpeg = compressor_.encode(cairo_image_surface_get_data(surface),
                                           size_t(cairo_image_surface_get_stride(surface)), qualities_[k], false);
            bytes += jpeg ? jpeg->size() : 0;
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        return bytes;
    }

    // Thread CPU nanoseconds of one baseline frame, the median of a few runs.
    double nanosPerFrame(int runs) {
        std::vector<double> samples;
        for (int r = 0; r < runs; ++r) {
            uint64_t start = threadCPU();
            for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(run());
            samples.push_back(double(threadCPU() - start) / 20.0);
        }
        std::sort(samples.begin(), samples.end());
        return samples[samples.size() / 2];
    }

    size_t stampCount() const { return stamps_.size(); }

private:
    std::vector<KeyTextTrace::Stamp> stamps_;
    std::vector<int32_t> qualities_;
    JPEGCompressor compressor_{{.width = 118, .height = 118, .fullChroma = true, .outputCapacity = 0}};
};

// The busy page with texts that stay: short details and a finished stream, so only the orbs
// (and once a second the times) change between frames.
PadLayout stillTextPage() {
    const SessionActivity acts[8] = {SessionActivity::thinking, SessionActivity::tool, SessionActivity::error,
                                     SessionActivity::waitingPermission, SessionActivity::thinking,
                                     SessionActivity::error, SessionActivity::compacting, SessionActivity::tool};
    std::vector<KeyContent> keys;
    for (int i = 0; i < 8; ++i) {
        SessionSnapshot s = session(i, acts[i]);
        s.statusDetail = "Build files";
        if (s.toolLabel) s.toolLabel = "Edit  a.cpp";
        keys.push_back(KeyContent::session(s));
    }
    keys.push_back(busyPage().keys.back());
    return PadLayout(keys, PadMode::grid());
}

void runFrames(benchmark::State& state, unsigned helpers, bool stillTexts = false) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    renderer->setHelperThreads(helpers);
    PadLayout page = stillTexts ? stillTextPage() : busyPage();
    double t = baseTime;
    size_t images = 0, bytes = 0;
    int64_t qualities = 0;
    uint64_t cpu = 0;
    for (auto _ : state) {
        t += 1.0 / 30.0;
        uint64_t start = threadCPU();
        auto out = renderer->render(page, t);
        cpu += threadCPU() - start;
        images += out.size();
        for (const auto& img : out) {
            bytes += img.jpeg.size();
            qualities += FrostedKeypadRendererTestAccess::lastQuality(*renderer, img.index).value_or(0);
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["quality/key"] = benchmark::Counter(images ? double(qualities) / double(images) : 0);
    state.counters["keys/frame"] = benchmark::Counter(double(images) / double(state.iterations()));
    state.counters["bytes/key"] = benchmark::Counter(images ? double(bytes) / double(images) : 0);
    for (const auto& [name, count] : renderer->cacheCounters())
        if (name.starts_with("jpeg") || name == "unchanged_keys") state.counters[name + "/frame"] = benchmark::Counter(double(count) / double(state.iterations()));
    int64_t governorSteps = 0;
    for (int64_t i = 0; i < 9; ++i) governorSteps += FrostedKeypadRendererTestAccess::worker(*renderer, i).governorSteps;
    state.counters["dimming steps/frame"] = benchmark::Counter(double(governorSteps) / double(state.iterations()));
    // Per-stage CPU of a frame, when the renderer samples its stages (VAZADAR_PERF_STAGES=1).
    for (const auto& [stage, ms] : renderer->stageTimes())
        if (ms > 0) state.counters[stage + " ms"] = benchmark::Counter(ms / double(state.iterations()));
    if (helpers == 0) {
        // The same texts and qualities through plain Pango, Cairo and libjpeg.
        BaselineFrame baseline(*renderer, page, t + 1.0 / 30.0);
        double base = baseline.nanosPerFrame(5);
        double frame = double(cpu) / double(state.iterations());
        state.counters["baseline ms"] = benchmark::Counter(base / 1e6);
        state.counters["ratio"] = benchmark::Counter(frame / base);
        state.counters["lines"] = benchmark::Counter(double(baseline.stampCount()));
    }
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
// A fixed run of frames, so the counters (quality, passes) compare between builds.
BENCHMARK(BM_FrameNineKeysOneCore)->Iterations(150)->Unit(benchmark::kMillisecond);

static void BM_FrameStillTextsOneCore(benchmark::State& state) { runFrames(state, 0, true); }
BENCHMARK(BM_FrameStillTextsOneCore)->Iterations(150)->Unit(benchmark::kMillisecond);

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

// One key's light (four sub-frame samples) and its quantising, per orb state.
static void BM_KeyLightAndQuantise(benchmark::State& state) {
    const OrbState states[] = {OrbState::thinking, OrbState::streaming, OrbState::tool, OrbState::error};
    KeyMemory memory;
    memory.cur.state = states[state.range(0)];
    memory.cur.t0 = baseTime - 40;
    SessionJob job = SessionJob::make(memory, baseTime, std::nullopt);
    job.seed = 1.5f;
    const FieldGrid& grid = FieldGrid::standardKey();
    std::vector<Quad> light(size_t(grid.n * grid.n));
    std::vector<uint32_t> pixels(light.size());
    double t = baseTime;
    for (auto _ : state) {
        t += 1.0 / 30.0;
        KeyLight own;
        own.samples = job.fieldSamples(t);
        own.seed = job.seed;
        renderKeyLights({own}, grid, light.data());
        quantizeLight(light.data(), grid.n, 0, 0, grid.n, uint32_t(t * 30), pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(std::string(toString(memory.cur.state)));
}
BENCHMARK(BM_KeyLightAndQuantise)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Quantising one key's light (rendered once per orb state) with a new dither seed each time.
static void BM_KeyQuantise(benchmark::State& state) {
    const OrbState states[] = {OrbState::thinking, OrbState::streaming, OrbState::tool, OrbState::error};
    KeyMemory memory;
    memory.cur.state = states[state.range(0)];
    memory.cur.t0 = baseTime - 40;
    SessionJob job = SessionJob::make(memory, baseTime, std::nullopt);
    job.seed = 1.5f;
    const FieldGrid& grid = FieldGrid::standardKey();
    std::vector<Quad> light(size_t(grid.n * grid.n));
    std::vector<uint32_t> pixels(light.size());
    KeyLight own;
    own.samples = job.fieldSamples(baseTime);
    own.seed = job.seed;
    renderKeyLights({own}, grid, light.data());
    uint32_t seed = 0;
    for (auto _ : state) {
        quantizeLight(light.data(), grid.n, 0, 0, grid.n, ++seed, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(std::string(toString(memory.cur.state)));
}
BENCHMARK(BM_KeyQuantise)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One libjpeg encode of a rendered key at quality 80: standard tables (0), optimal coding (1).
static void BM_KeyJPEGEncode(benchmark::State& state) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    PadLayout page = busyPage();
    renderer->renderRaster(page, std::nullopt, baseTime);
    auto key = renderer->rasterImage(2);
    std::vector<uint8_t> bgrx(key->rgba.size());
    for (size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        bgrx[i] = key->rgba[i + 2];
        bgrx[i + 1] = key->rgba[i + 1];
        bgrx[i + 2] = key->rgba[i];
        bgrx[i + 3] = 255;
    }
    JPEGCompressor compressor({.width = 118, .height = 118, .fullChroma = true, .outputCapacity = 0});
    size_t bytes = 0;
    for (auto _ : state) bytes = compressor.encode(bgrx.data(), 118 * 4, 80, state.range(0) == 1)->size();
    state.counters["bytes"] = benchmark::Counter(double(bytes));
}
BENCHMARK(BM_KeyJPEGEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Heap across 3,000 frames whose texts all differ: what the first hundred frames leave
// against what the whole run leaves.
static void BM_DistinctFramesHeap(benchmark::State& state) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    std::vector<SessionActivity> acts = {SessionActivity::thinking, SessionActivity::tool, SessionActivity::streaming,
                                         SessionActivity::waitingPermission};
    auto heap = [] { return double(mallinfo2().uordblks + mallinfo2().hblkhd) / 1e6; };
    double warm = 0, half = 0, end = 0;
    for (auto _ : state) {
        double t = baseTime;
        for (int f = 0; f < 3000; ++f) {
            std::vector<KeyContent> keys;
            for (int i = 0; i < 9; ++i) {
                SessionSnapshot s = session(i, acts[size_t(i) % acts.size()]);
                s.title = "Session " + std::to_string(f) + "-" + std::to_string(i);
                s.statusDetail = "Step " + std::to_string(f * 9 + i) + " of the plan";
                if (s.messageText) *s.messageText += " Frame " + std::to_string(f) + ".";
                keys.push_back(KeyContent::session(s));
            }
            t += 1.0 / 30.0;
            benchmark::DoNotOptimize(renderer->render(PadLayout(keys, PadMode::grid()), t));
            if (f == 99) warm = heap();
            if (f == 1499) half = heap();
        }
        end = heap();
    }
    state.counters["heap MB after 100"] = benchmark::Counter(warm);
    state.counters["heap MB after 1500"] = benchmark::Counter(half);
    state.counters["heap MB after 3000"] = benchmark::Counter(end);
}
BENCHMARK(BM_DistinctFramesHeap)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
