#include <algorithm>

#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

// At most this many high-resolution export scratches are kept (a scale-11 set is about 1 GB).
constexpr size_t maxHighScaleScratches = 2;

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

int64_t clampScale(int64_t scale) { return std::min<int64_t>(std::max<int64_t>(scale, 1), 11); }

}  // namespace

FrostedKeypadRenderer::ExportScratch& FrostedKeypadRenderer::scratch(int64_t scale) {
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

std::optional<KeyExportImage> FrostedKeypadRenderer::rasterImage(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(workers_.size()) || !lastHash_[index]) return std::nullopt;
    return KeyExportImage{index, 1, 118, 118, 472, toRGBA(workers_[index]->rgbx)};
}

std::optional<KeyExportImage> FrostedKeypadRenderer::orbFrame(int64_t column) const {
    if (!orbFramesWanted_ || column < 0 || column >= static_cast<int64_t>(workers_.size())) return std::nullopt;
    const KeyWorker& w = *workers_[column];
    if (!w.orbFramesWanted || !w.retainedOrbPixels) return std::nullopt;
    return KeyExportImage{column, 1, w.side, w.side, w.side * 4, *w.retainedOrbPixels};
}

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scale, double time) {
    return exportKeys(layout, scale, std::nullopt, std::nullopt, time);
}

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scale,
                                                              const std::optional<DemoLoopClock>& clock, double time) {
    return exportKeys(layout, scale, clock, std::nullopt, time);
}

std::vector<KeyExportImage> FrostedKeypadRenderer::exportKeys(const PadLayout& layout, int64_t scaleIn,
                                                              const std::optional<DemoLoopClock>& clock,
                                                              std::optional<double> ageTime, double time) {
    const int64_t s = clampScale(scaleIn);
    std::vector<KeyExportImage> out;
    if (s == 1) {
        renderFrame(layout, clock, ageTime, false, time);
        size_t n = std::min<size_t>(layout.keys.size(), 9);
        for (size_t i = 0; i < n && i < workers_.size(); ++i)
            out.push_back(KeyExportImage{static_cast<int64_t>(i), 1, 118, 118, 472, toRGBA(workers_[i]->rgbx)});
        return out;
    }
    ExportScratch& sc = scratch(s);
    std::vector<KeyJob> jobs = resolveJobs(layout, clock, time);
    for (const KeyJob& job : jobs)
        if (auto f = job.as<FocusJob>()) {
            renderPanel(f->session, sc.panel.data(), sc.panelGrid, time, focusBand_);
            break;
        }
    const size_t count = std::min(jobs.size(), sc.workers.size());
    pool_->perform(static_cast<int64_t>(count), [&](int64_t i) {
        KeyWorker& w = *sc.workers[i];
        w.hubReduceMotion = hubReduceMotion_;
        KeyRenderArgs a;
        a.fonts = fonts_.get();
        a.panel = sc.panel.data();
        a.brightness = &brightnessLUT_;
        a.textHidden = appearance_.textHidden;
        a.time = time;
        a.textSpeed = std::max(appearance_.textSpeed, 1.0);
        a.clock = clock;
        a.theme = appearance_.keypadThemeFor(jobs[i].agent());
        a.ageTime = ageTime;
        renderKey(jobs[i], i, w, a);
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
    return out;
}

std::optional<KeyExportImage> FrostedKeypadRenderer::exportKey(const SessionSnapshot& session, double time) {
    ExportScratch& sc = scratch(1);
    PadLayout layout({KeyContent::session(session)}, PadMode::grid());
    std::vector<KeyJob> jobs = resolveJobs(layout, std::nullopt, time);
    if (jobs.empty()) return std::nullopt;
    KeyWorker& w = *sc.workers[0];
    KeyRenderArgs a;
    a.fonts = fonts_.get();
    a.panel = sc.panel.data();
    a.brightness = &brightnessLUT_;
    a.textHidden = appearance_.textHidden;
    a.time = time;
    a.textSpeed = std::max(appearance_.textSpeed, 1.0);
    a.theme = appearance_.keypadThemeFor(jobs[0].agent());
    renderKey(jobs[0], 0, w, a);
    if (!w.result || w.result->kind != KeyWorker::Result::Kind::raw) return std::nullopt;
    return KeyExportImage{0, 1, 118, 118, 472, toRGBA(w.rgbx)};
}

KeyExportImage FrostedKeypadRenderer::exportPanel(const PadLayout& layout, int64_t scale, double time) {
    return exportPanel(layout, scale, std::nullopt, time);
}

KeyExportImage FrostedKeypadRenderer::exportPanel(const PadLayout& layout, int64_t scale,
                                                  const std::optional<DemoLoopClock>& clock, double time) {
    auto keys = exportKeys(layout, scale, clock, std::nullopt, time);
    int64_t s = keys.empty() ? clampScale(scale) : keys.front().scale;
    int64_t side = 434 * s;
    std::vector<uint8_t> bytes(static_cast<size_t>(side * side * 4), 0);
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 255;
    for (const auto& img : keys) {
        if (img.index < 0 || img.index > 8) continue;
        int64_t x = (img.index % 3) * 158 * s, y = (img.index / 3) * 158 * s;
        for (int64_t k = 0; k < 118 * s && k < img.height; ++k)
            std::copy_n(img.rgba.begin() + k * img.bytesPerRow, 472 * s, bytes.begin() + ((y + k) * side + x) * 4);
    }
    return KeyExportImage{-1, s, side, side, side * 4, std::move(bytes)};
}

}  // namespace vazadar
