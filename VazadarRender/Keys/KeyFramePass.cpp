#include "VazadarRender/Keys/KeyFramePass.hpp"

#include <algorithm>
#include <limits>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarRender/Keys/ProcessCPUCounters.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

constexpr int64_t keySide = FieldGrid::keySide;
constexpr int64_t panelSide = FieldGrid::panelSide;

// At most this many high-resolution export scratches are kept (a scale-11 set is about 1 GB).
constexpr size_t maxHighScaleScratches = 2;
// Scratch sets above this scale (about 75 MB at scale 3) are released when their export returns.
constexpr int64_t largestKeptScratchScale = 3;

uint64_t processCPU(bool on) {
    if (!on) return 0;
    auto s = ProcessCPUCounters::sample();
    return s ? s->cpuNanoseconds : 0;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

std::vector<uint8_t> toRGBA(const std::vector<uint8_t>& bgrx) {
    std::vector<uint8_t> out(bgrx.size());
    for (size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        out[i] = bgrx[i + 2];
        out[i + 1] = bgrx[i + 1];
        out[i + 2] = bgrx[i];
        out[i + 3] = 255;
    }
    return out;
}

KeyExportImage keyImage(int64_t index, const std::vector<uint8_t>& bgrx) {
    return KeyExportImage{index, 1, keySide, keySide, keySide * 4, toRGBA(bgrx)};
}

}  // namespace

KeyFramePass::KeyFramePass(const KeyRenderSettings& settings, KeyJobResolver& resolver,
                           KeyEncoderFactory encoderFactory)
    : settings_(settings),
      resolver_(resolver),
      encoderFactory_(std::move(encoderFactory)),
      profileStages_(profileStagesFromEnvironment()) {
    for (int64_t i = 0; i < KeypadGeometry::keyCount; ++i)
        workers_.push_back(std::make_unique<KeyWorker>(1, encoderFactory_ ? encoderFactory_() : nullptr));
    panel_.resize(static_cast<size_t>(panelSide * panelSide));
    pool_ = std::make_unique<ConcurrentPerform>(ConcurrentPerform::defaultHelpers());
}

KeyFramePass::~KeyFramePass() = default;

KeyFramePass::ExportScratch::ExportScratch(int64_t scale, const KeyEncoderFactory& factory)
    : panelGrid(FieldGrid::panel(scale)) {
    for (int64_t i = 0; i < KeypadGeometry::keyCount; ++i)
        workers.push_back(std::make_unique<KeyWorker>(scale, factory ? factory() : nullptr));
    panel.resize(static_cast<size_t>(panelGrid.n * panelGrid.n));
}

void KeyFramePass::forEachWorker(const std::function<void(KeyWorker&)>& fn) {
    for (auto& w : workers_) fn(*w);
    for (auto& [scale, s] : exportScratch_)
        for (auto& w : s->workers) fn(*w);
}

void KeyFramePass::invalidateAll() {
    forEachWorker([](KeyWorker& w) { w.forget(); });
    lastHash_.fill(std::nullopt);
    staticSig_.fill(std::nullopt);
}

void KeyFramePass::invalidateKeys(const std::vector<int64_t>& keys) {
    for (int64_t i : keys) {
        if (i < 0 || i >= static_cast<int64_t>(lastHash_.size())) continue;
        lastHash_[i].reset();
        staticSig_[i].reset();
        workers_[i]->forget();
    }
}

void KeyFramePass::setHubReduceMotion(bool value) {
    for (auto& w : workers_) w->hubReduceMotion = value;
}

void KeyFramePass::setCachedJPEGTables(bool enabled) {
    for (auto& w : workers_)
        if (auto* a = w->encoder.adapter()) a->setCachedTablesEnabled(enabled);
}

void KeyFramePass::setOrbFramesWanted(bool value) {
    orbFramesWanted_ = value;
    for (auto& w : workers_) {
        w->orbFramesWanted = value;
        if (!value) w->retainedOrbPixels.reset();
    }
}

// Motion that belongs to live time (hub springs, steady field bases, travels) starts over.
void KeyFramePass::resetMotion() {
    invalidateAll();
    forEachWorker([](KeyWorker& w) {
        w.hubWave = HubWave::Spring{};
        w.streamingKeyBase.reset();
    });
    streamingPanelBase_.reset();
    resolver_.forgetMotion();
}

std::vector<KeyJob> KeyFramePass::resolveJobs(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                              double t) {
    if (clock.has_value() != demoClockActive_) {
        demoClockActive_ = clock.has_value();
        resetMotion();
    }
    return resolver_.resolveJobs(layout, clock, t);
}

KeyRenderArgs KeyFramePass::baseArgs(const Quad* panel, const std::optional<DemoLoopClock>& clock,
                                     std::optional<double> ageTime, double time, const KeyJob& job) const {
    KeyRenderArgs a;
    a.fonts = settings_.fonts.get();
    a.panel = panel;
    a.brightness = &settings_.brightness;
    a.textHidden = settings_.appearance.textHidden;
    a.time = time;
    a.textSpeed = settings_.textSpeed();
    a.clock = clock;
    a.theme = settings_.appearance.keypadThemeFor(job.agent());
    a.ageTime = ageTime;
    a.dither = &dither_;
    return a;
}

KeyFramePass::FrameResult KeyFramePass::renderFrame(const PadLayout& layout,
                                                    const std::optional<DemoLoopClock>& clock,
                                                    std::optional<double> ageTime, bool rasterOnly, double time) {
    if (rasterOnly != lastPassRasterOnly_) {
        lastPassRasterOnly_ = rasterOnly;
        invalidateAll();
    }
    const bool encoding = !rasterOnly && encodes();
    uint64_t start = processCPU(profileStages_);
    std::vector<KeyJob> jobs = resolveJobs(layout, clock, time);
    if (profileStages_) resolveNanos_ = saturatingAdd(resolveNanos_, processCPU(true) - std::min(start, processCPU(true)));
    start = processCPU(profileStages_);
    renderFocusPanel(jobs, panel_.data(), FieldGrid::standardPanel(), time);
    if (profileStages_) panelNanos_ = saturatingAdd(panelNanos_, processCPU(true) - std::min(start, processCPU(true)));
    const size_t count = std::min(jobs.size(), workers_.size());
    auto argsFor = [&](size_t i) {
        KeyRenderArgs a = baseArgs(panel_.data(), clock, ageTime, time, jobs[i]);
        a.lastHash = lastHash_[i];
        a.encode = encoding;
        a.rasterOnly = rasterOnly;
        return a;
    };
    // Keys that show what they showed are settled here, so the workers wake only for the rest.
    std::vector<int64_t> drawn;
    for (size_t i = 0; i < count; ++i)
        if (KeyRenderer::keepIfUnchanged(jobs[i], static_cast<int64_t>(i), *workers_[i], argsFor(i))) ++unchangedKeys_;
        else drawn.push_back(static_cast<int64_t>(i));
    pool_->perform(static_cast<int64_t>(drawn.size()), [&](int64_t d) {
        const int64_t i = drawn[static_cast<size_t>(d)];
        KeyRenderer::render(jobs[i], i, *workers_[i], argsFor(static_cast<size_t>(i)));
    });
    redoFellBackTranscripts(jobs, argsFor);
    return collectResults(jobs, rasterOnly);
}

// The first focus job lights the whole panel the focus keys cut their light from.
void KeyFramePass::renderFocusPanel(const std::vector<KeyJob>& jobs, Quad* into, const FieldGrid& grid, double time) {
    for (const KeyJob& job : jobs) {
        if (auto f = job.as<FocusJob>()) {
            renderPanel(f->session, into, grid, time, resolver_.focusBand());
            return;
        }
    }
}

void KeyFramePass::renderPanel(const SessionJob& job, Quad* into, const FieldGrid& gridIn, double t, float band) {
    FieldGrid grid = band > 0 ? gridIn.taperingLastKeyRow(band) : gridIn;
    auto samples = job.fieldSamples(t);
    auto fields = preparedPanelFields(samples, grid, job.seed);
    bool steady = !samples.empty() && samples.front().cur == OrbState::streaming;
    for (const auto& s : samples) steady = steady && !s.prev && s.p == samples.front().p;
    if (steady && !fields.empty()) {
        bool reuse = streamingPanelBase_ && streamingPanelBase_->n == grid.n &&
                     streamingPanelBase_->parameters == samples.front().p.panelMapped(false);
        if (!reuse) {
            streamingPanelBase_ = std::make_shared<PreparedFieldBase>();
            streamingPanelBase_->n = grid.n;
            streamingPanelBase_->parameters = samples.front().p.panelMapped(false);
            if (profileStages_) panelBaseMisses_ += 1;
        } else if (profileStages_) {
            panelBaseHits_ += 1;
        }
        for (size_t i = 0; i < fields.size(); ++i) fields[i]->attachBase(streamingPanelBase_, i == 0 && !reuse);
    }
    int64_t scale = std::max<int64_t>(grid.n / panelSide, 1);
    Quad* out = into ? into : panel_.data();
    pool_->perform(KeypadGeometry::keyCount, [&](int64_t k) { renderPanelKey(fields, k, scale, out); });
}

// When one transcript key fell back to dimmed older lines, the other transcript keys are
// drawn again the same way so the rows stay alike.
void KeyFramePass::redoFellBackTranscripts(const std::vector<KeyJob>& jobs,
                                           const std::function<KeyRenderArgs(size_t)>& argsFor) {
    const size_t count = std::min(jobs.size(), workers_.size());
    std::vector<int64_t> transcript;
    bool anyFellBack = false;
    for (size_t i = 0; i < count; ++i) {
        auto f = jobs[i].as<FocusJob>();
        auto tr = f ? std::get_if<FocusTileText::Transcript>(&f->tile.value) : nullptr;
        if (tr && !tr->tile.dimOlder) {
            transcript.push_back(static_cast<int64_t>(i));
            anyFellBack = anyFellBack || workers_[i]->fellBack;
        }
    }
    if (!anyFellBack) return;
    resolver_.keepOlderLinesDimmed();
    std::vector<int64_t> redo;
    for (int64_t i : transcript)
        if (!workers_[i]->fellBack) redo.push_back(i);
    pool_->perform(static_cast<int64_t>(redo.size()), [&](int64_t r) {
        int64_t i = redo[r];
        FocusJob dimmed = *jobs[i].as<FocusJob>();
        std::get<FocusTileText::Transcript>(dimmed.tile.value).tile.dimOlder = true;
        KeyRenderer::render(KeyJob{dimmed}, i, *workers_[i], argsFor(static_cast<size_t>(i)));
    });
}

KeyFramePass::FrameResult KeyFramePass::collectResults(const std::vector<KeyJob>& jobs, bool rasterOnly) {
    const size_t count = std::min(jobs.size(), workers_.size());
    FrameResult out;
    for (size_t i = 0; i < count; ++i) {
        auto& result = workers_[i]->result;
        if (!result) continue;
        switch (result->kind) {
        case KeyWorker::Result::Kind::image:
            lastHash_[i] = result->hash;
            staticSig_[i] = KeyRenderer::staticSignature(jobs[i]);
            lastQuality_[i] = result->quality;
            lastDrewTypewriter_[i] = KeyRenderer::drawsTypewriter(jobs[i]) && !settings_.appearance.textHidden;
            out.images.push_back(KeyImage{static_cast<int64_t>(i), std::move(result->jpeg), result->hash});
            break;
        case KeyWorker::Result::Kind::raw:
            if (rasterOnly) {
                lastHash_[i] = result->hash;
                staticSig_[i] = KeyRenderer::staticSignature(jobs[i]);
                out.rasters.push_back(static_cast<int64_t>(i));
            }
            break;
        case KeyWorker::Result::Kind::failed:
            if (!loggedEncodeFailure_) {
                loggedEncodeFailure_ = true;
                renderLog(RenderLogLevel::error,
                          "JPEG encode failed on key " + std::to_string(i) + ": " + result->message);
            }
            break;
        case KeyWorker::Result::Kind::unchanged:
            staticSig_[i] = KeyRenderer::staticSignature(jobs[i]);
            break;
        }
    }
    return out;
}

KeyFramePass::ExportScratch& KeyFramePass::scratch(int64_t scale) {
    auto found = exportScratch_.find(scale);
    if (found == exportScratch_.end()) {
        if (scale > 1) {
            size_t high = 0;
            for (const auto& [s, sc] : exportScratch_) high += s > 1 ? 1 : 0;
            while (high >= maxHighScaleScratches) {
                auto victim = exportScratch_.end();
                for (auto it = exportScratch_.begin(); it != exportScratch_.end(); ++it)
                    if (it->first > 1 && (victim == exportScratch_.end() || it->second->lastUsed < victim->second->lastUsed))
                        victim = it;
                exportScratch_.erase(victim);
                --high;
            }
        }
        auto made = std::make_unique<ExportScratch>(scale, encoderFactory_);
        for (auto& w : made->workers) w->orbFramesWanted = false;
        found = exportScratch_.emplace(scale, std::move(made)).first;
    }
    found->second->lastUsed = ++exportUse_;
    return *found->second;
}

std::vector<KeyExportImage> KeyFramePass::exportKeys(const PadLayout& layout, int64_t s,
                                                     const std::optional<DemoLoopClock>& clock,
                                                     std::optional<double> ageTime, double time) {
    std::vector<KeyExportImage> out;
    if (s == 1) {
        renderFrame(layout, clock, ageTime, false, time);
        size_t n = std::min<size_t>(layout.keys.size(), KeypadGeometry::keyCount);
        for (size_t i = 0; i < n && i < workers_.size(); ++i)
            out.push_back(keyImage(static_cast<int64_t>(i), workers_[i]->rgbx));
        return out;
    }
    ExportScratch& sc = scratch(s);
    std::vector<KeyJob> jobs = resolveJobs(layout, clock, time);
    renderFocusPanel(jobs, sc.panel.data(), sc.panelGrid, time);
    const size_t count = std::min(jobs.size(), sc.workers.size());
    pool_->perform(static_cast<int64_t>(count), [&](int64_t i) {
        KeyWorker& w = *sc.workers[i];
        w.hubReduceMotion = settings_.hubReduceMotion;
        KeyRenderer::render(jobs[i], i, w, baseArgs(sc.panel.data(), clock, ageTime, time, jobs[i]));
    });
    for (size_t i = 0; i < count; ++i) {
        KeyWorker& w = *sc.workers[i];
        if (!w.result) continue;
        if (w.result->kind == KeyWorker::Result::Kind::raw) {
            out.push_back(KeyExportImage{static_cast<int64_t>(i), s, w.side, w.side, w.side * 4, toRGBA(w.rgbx)});
        } else if (w.result->kind == KeyWorker::Result::Kind::failed) {
            renderLog(RenderLogLevel::error, "export failed on key " + std::to_string(i) + ": " + w.result->message);
        }
    }
    if (s > largestKeptScratchScale) exportScratch_.erase(s);
    return out;
}

std::optional<KeyExportImage> KeyFramePass::exportKey(const SessionSnapshot& session, double time) {
    ExportScratch& sc = scratch(1);
    PadLayout layout({KeyContent::session(session)}, PadMode::grid());
    std::vector<KeyJob> jobs = resolveJobs(layout, std::nullopt, time);
    if (jobs.empty()) return std::nullopt;
    KeyWorker& w = *sc.workers[0];
    KeyRenderer::render(jobs[0], 0, w, baseArgs(sc.panel.data(), std::nullopt, std::nullopt, time, jobs[0]));
    if (!w.result || w.result->kind != KeyWorker::Result::Kind::raw) return std::nullopt;
    return keyImage(0, w.rgbx);
}

std::optional<KeyExportImage> KeyFramePass::rasterImage(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(workers_.size()) || !lastHash_[index]) return std::nullopt;
    return keyImage(index, workers_[index]->rgbx);
}

std::optional<KeyExportImage> KeyFramePass::orbFrame(int64_t column) const {
    if (!orbFramesWanted_ || column < 0 || column >= static_cast<int64_t>(workers_.size())) return std::nullopt;
    const KeyWorker& w = *workers_[column];
    if (!w.orbFramesWanted || !w.retainedOrbPixels) return std::nullopt;
    return KeyExportImage{column, 1, w.side, w.side, w.side * 4, *w.retainedOrbPixels};
}

uint64_t KeyFramePass::encodeCPUNanoseconds() const {
    uint64_t sum = 0;
    for (const auto& w : workers_)
        if (auto* a = w->encoder.adapter()) sum = saturatingAdd(sum, a->cpuNanoseconds());
    return sum;
}

std::map<std::string, double> KeyFramePass::stageTimes() const {
    std::map<std::string, double> out;
    out["panel"] = ProcessCPUCounters::milliseconds(panelNanos_);
    out["resolve"] = ProcessCPUCounters::milliseconds(resolveNanos_);
    static const char* names[5] = {"field", "quantise", "text", "hash", "encode"};
    for (int s = 0; s < 5; ++s) {
        uint64_t sum = 0;
        for (const auto& w : workers_) sum = saturatingAdd(sum, w->stageNanos[s]);
        out[names[s]] = ProcessCPUCounters::milliseconds(sum);
    }
    return out;
}

std::map<std::string, uint64_t> KeyFramePass::cacheCounters() const {
    uint64_t hits = 0, passes = 0;
    for (const auto& w : workers_)
        if (auto* a = w->encoder.adapter()) {
            hits = saturatingAdd(hits, a->tableHits());
            passes = saturatingAdd(passes, a->histogramPasses());
        }
    return {{"panel_base_hits", panelBaseHits_},
            {"panel_base_misses", panelBaseMisses_},
            {"jpeg_table_hits", hits},
            {"jpeg_histogram_passes", passes},
            {"unchanged_keys", unchangedKeys_}};
}

}  // namespace vazadar
