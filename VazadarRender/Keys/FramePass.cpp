#include <cmath>
#include <limits>

#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

uint64_t processCPU(bool on) {
    if (!on) return 0;
    auto s = ProcessCPUCounters::sample();
    return s ? s->cpuNanoseconds : 0;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

// Whole seconds of a time, saturated to the 64-bit range; 0 for NaN.
int64_t wholeSeconds(double t) {
    if (std::isnan(t)) return 0;
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}

}  // namespace

std::optional<int64_t> FrostedKeypadRenderer::staticSignature(const KeyJob& job) const {
    Hasher h;
    if (auto tp = job.as<TopicJob>()) {
        h.combineWord(1);
        h.combine(tp->key);
    } else if (auto n = job.as<NoticeJob>()) {
        h.combineWord(2);
        h.combineAll(n->title, n->detail.has_value(), n->detail.value_or(""), n->ink);
    } else if (auto s = job.as<SessionJob>()) {
        if (!s->isStill()) return std::nullopt;
        h.combineWord(3);
        h.combineAll(std::string(toString(s->cur.state)), s->name);
        hashInto(h, s->palette().spec);
        if (!s->glyph) h.combineWord(0);
        else if (auto text = s->glyph->monogramText()) {
            h.combineWord(1);
            h.combine(*text);
        } else if (auto icon = s->glyph->iconValue()) {
            h.combineWord(2);
            h.combine(icon->png());
        }
        h.combineAll(s->isRemote, s->isPinned);
        if (s->cur.state == OrbState::offline) {
            // A start time that is not finite or out of range is saturated instead of trapping.
            h.combineAll(s->cur.line2, s->cur.line3, wholeSeconds(s->cur.t0), s->cur.lastSeenAt.has_value(),
                         s->cur.lastSeenAt.value_or(0.0));
        }
    } else {
        return std::nullopt;
    }
    return static_cast<int64_t>(h.finalize());
}

bool FrostedKeypadRenderer::drawsTypewriter(const KeyJob& job) const {
    if (auto f = job.as<FocusJob>())
        return std::holds_alternative<FocusTileText::Transcript>(f->tile.value) ||
               std::holds_alternative<FocusTileText::QuestionStripTile>(f->tile.value);
    if (auto s = job.as<SessionJob>()) return s->hasStreamingText();
    return false;
}

FrostedKeypadRenderer::FrameResult FrostedKeypadRenderer::renderFrame(const PadLayout& layout,
                                                                      const std::optional<DemoLoopClock>& clock,
                                                                      std::optional<double> ageTime, bool rasterOnly,
                                                                      double time) {
    if (rasterOnly != lastPassRasterOnly_) {
        lastPassRasterOnly_ = rasterOnly;
        invalidateAll();
    }
    const bool encoding = !rasterOnly && static_cast<bool>(encoderFactory_);
    uint64_t start = processCPU(profileStages_);
    std::vector<KeyJob> jobs = resolveJobs(layout, clock, time);
    if (profileStages_) resolveNanos_ = saturatingAdd(resolveNanos_, processCPU(true) - std::min(start, processCPU(true)));
    start = processCPU(profileStages_);
    for (const KeyJob& job : jobs) {
        if (auto f = job.as<FocusJob>()) {
            renderPanel(f->session, panel_.data(), FieldGrid::standardPanel(), time, focusBand_);
            break;
        }
    }
    if (profileStages_) panelNanos_ = saturatingAdd(panelNanos_, processCPU(true) - std::min(start, processCPU(true)));
    const size_t count = std::min(jobs.size(), workers_.size());
    std::vector<KeypadTheme> themes;
    for (const KeyJob& job : jobs) themes.push_back(appearance_.keypadThemeFor(job.agent()));
    const FontSet* fonts = fonts_.get();
    const double speed = std::max(appearance_.textSpeed, 1.0);
    auto argsFor = [&](size_t i) {
        KeyRenderArgs a;
        a.fonts = fonts;
        a.panel = panel_.data();
        a.brightness = &brightnessLUT_;
        a.lastHash = lastHash_[i];
        a.textHidden = appearance_.textHidden;
        a.time = time;
        a.textSpeed = speed;
        a.encode = encoding;
        a.rasterOnly = rasterOnly;
        a.clock = clock;
        a.theme = themes[i];
        a.ageTime = ageTime;
        return a;
    };
    pool_->perform(static_cast<int64_t>(count), [&](int64_t i) {
        renderKey(jobs[i], i, *workers_[i], argsFor(static_cast<size_t>(i)));
    });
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
    if (anyFellBack) {
        focusDimKey_ = focusDimCandidate_;
        std::vector<int64_t> redo;
        for (int64_t i : transcript)
            if (!workers_[i]->fellBack) redo.push_back(i);
        pool_->perform(static_cast<int64_t>(redo.size()), [&](int64_t r) {
            int64_t i = redo[r];
            FocusJob dimmed = *jobs[i].as<FocusJob>();
            std::get<FocusTileText::Transcript>(dimmed.tile.value).tile.dimOlder = true;
            renderKey(KeyJob{dimmed}, i, *workers_[i], argsFor(static_cast<size_t>(i)));
        });
    }
    FrameResult out;
    for (size_t i = 0; i < count; ++i) {
        auto& result = workers_[i]->result;
        if (!result) continue;
        switch (result->kind) {
        case KeyWorker::Result::Kind::image:
            lastHash_[i] = result->hash;
            staticSig_[i] = staticSignature(jobs[i]);
            lastQuality_[i] = result->quality;
            lastDrewTypewriter_[i] = drawsTypewriter(jobs[i]) && !appearance_.textHidden;
            out.images.push_back(KeyImage{static_cast<int64_t>(i), std::move(result->jpeg), result->hash});
            break;
        case KeyWorker::Result::Kind::raw:
            if (rasterOnly) {
                lastHash_[i] = result->hash;
                staticSig_[i] = staticSignature(jobs[i]);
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
            staticSig_[i] = staticSignature(jobs[i]);
            break;
        }
    }
    return out;
}

std::vector<KeyImage> FrostedKeypadRenderer::render(const PadLayout& layout, double time) {
    return renderFrame(layout, std::nullopt, std::nullopt, false, time).images;
}

std::vector<KeyImage> FrostedKeypadRenderer::render(const PadLayout& layout, const std::optional<DemoLoopClock>& clock,
                                                    double time) {
    return renderFrame(layout, clock, std::nullopt, false, time).images;
}

std::vector<int64_t> FrostedKeypadRenderer::renderRaster(const PadLayout& layout,
                                                         const std::optional<DemoLoopClock>& clock, double time) {
    return renderFrame(layout, clock, std::nullopt, true, time).rasters;
}

uint64_t FrostedKeypadRenderer::encodeCPUNanoseconds() const {
    uint64_t sum = 0;
    for (const auto& w : workers_)
        if (auto* a = w->encoder.adapter()) sum = saturatingAdd(sum, a->cpuNanoseconds());
    return sum;
}

std::map<std::string, double> FrostedKeypadRenderer::stageTimes() const {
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

std::map<std::string, uint64_t> FrostedKeypadRenderer::cacheCounters() const {
    uint64_t hits = 0, passes = 0;
    for (const auto& w : workers_)
        if (auto* a = w->encoder.adapter()) {
            hits = saturatingAdd(hits, a->tableHits());
            passes = saturatingAdd(passes, a->histogramPasses());
        }
    return {{"panel_base_hits", panelBaseHits_},
            {"panel_base_misses", panelBaseMisses_},
            {"jpeg_table_hits", hits},
            {"jpeg_histogram_passes", passes}};
}

}  // namespace vazadar
