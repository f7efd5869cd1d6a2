#include <algorithm>
#include <cmath>
#include <cstring>

#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Text/KeyFaceText.hpp"
#include "VazadarRender/Keys/FrostedKeypadRenderer.hpp"

namespace vazadar {

namespace {

bool samplesSteady(const std::vector<FieldSample>& samples) {
    if (samples.empty()) return false;
    for (const auto& s : samples)
        if (s.prev || !(s.p == samples.front().p)) return false;
    return true;
}

uint32_t frameSeed(int64_t frameIndex) { return static_cast<uint32_t>(static_cast<uint64_t>(frameIndex)); }

int64_t frameIndexAt(double t) {
    double f = std::floor(t * 30.0);
    if (!(f > -9.2e18)) return 0;
    if (f > 9.2e18) return 0;
    return static_cast<int64_t>(f);
}

std::string ageText(const KeyJob& job, double ageTime) {
    auto s = job.as<SessionJob>();
    if (s && s->cur.state == OrbState::offline) return s->cur.relativeTimeText(ageTime);
    return "";
}

bool isTranscript(const FocusJob& f) {
    auto t = std::get_if<FocusTileText::Transcript>(&f.tile.value);
    return t && !t->tile.dimOlder;
}

}  // namespace

void FrostedKeypadRenderer::renderKey(const KeyJob& job, int64_t index, KeyWorker& w, const KeyRenderArgs& a) {
    w.result.reset();
    if (!job.as<SessionJob>()) w.retainedOrbPixels.reset();
    w.fellBack = false;
    w.drewCharacter = false;
    w.characterFitStep.reset();
    const double t = a.time;
    const double ageTime = a.ageTime.value_or(t);
    auto sig = staticSignature(job);
    // A session key of a character theme moves even when its session does not.
    if ((!isCharacter(a.theme) || !job.showsSessionState()) && sig && a.lastHash) {
        KeyWorker::StaticRecord record{*sig, ageText(job, ageTime)};
        if (w.lastStatic && w.lastStatic->sig == record.sig && w.lastStatic->elapsed == record.elapsed) {
            w.result = KeyWorker::Result::unchanged();
            return;
        }
    }
    if (!w.hasContext()) {
        w.result = KeyWorker::Result::failed("CGContext unavailable");
        return;
    }
    if (!job.as<HubJob>()) w.hubStillSignature.reset();
    int64_t frameIndex = a.clock ? DemoLoopClock::frameIndex(a.clock->phaseSeconds) : frameIndexAt(t);
    if (auto s = job.as<SessionJob>(); s && s->isStatic()) frameIndex = 0;
    if (auto f = job.as<FocusJob>(); f && f->session.isStatic()) frameIndex = 0;
    uint64_t clock = w.threadCPUClock();
    KeyWorker::TextPass pass{a.fonts, a.textHidden, t, a.textSpeed, a.clock};
    Canvas& canvas = w.canvas();
    const BrightnessTable& brightness = a.brightness ? *a.brightness : BrightnessTable{};

    if (auto f = job.as<FocusJob>()) {
        if (a.panel) {
            w.beginPixelWrite();
            quantizeLight(a.panel, 434 * w.scale, (index % 3) * 158 * w.scale, (index / 3) * 158 * w.scale, w.side,
                          frameSeed(frameIndex), w.pixels());
            w.endPixelWrite();
        } else {
            w.fillVoid();
        }
        w.addStageTime(1, clock);
        if (auto wash = f->tile.approveWash()) drawApproveWash(canvas, *wash == FocusTileText::Wash::strong, false, 118);
        bool transcriptOrNone = std::holds_alternative<FocusTileText::Transcript>(f->tile.value) ||
                                std::holds_alternative<FocusTileText::None>(f->tile.value);
        auto characterName = vazadar::characterName(a.theme);
        if (index == 7 && transcriptOrNone && characterName && CharacterRenderer::shared().scene(*characterName)) {
            SessionActivity activity = f->session.displayedActivity(t);
            const auto& ramps = f->session.palette().characterRamps;
            auto ramp = ramps.find(orbState(activity));
            if (activity != SessionActivity::empty && ramp != ramps.end()) {
                std::optional<double> clockPhase;
                if (a.clock) clockPhase = a.clock->phaseSeconds;
                CharacterRenderer::shared().draw(*characterName, activity, ramp->second, canvas.cr(),
                                                 RectF{0, 0, 118, 118}, {}, t, f->session.uid.value_or(""), clockPhase);
            }
        }
        if (!a.textHidden) {
            canvas.save();
            drawFocusTileText(f->tile, canvas, *a.fonts, f->session.palette(), a.ageTime, t, 1.0);
            canvas.restore();
        }
    } else if (auto n = job.as<NoticeJob>()) {
        w.fillVoid();
        drawNoticeKeyText(n->title, n->detail, n->ink, canvas, *a.fonts);
    } else if (auto tp = job.as<TopicJob>()) {
        w.fillVoid();
        drawTopicKeyText(tp->key, canvas, *a.fonts);
    } else if (auto h = job.as<HubJob>()) {
        const PaletteSet& lead = h->lead ? *h->lead : PaletteSet::standard();
        HubWave::Levels target = HubWave::levels(h->text, lead);
        double waveTime = a.clock ? static_cast<double>(a.clock->loopIndex) * 60.0 + a.clock->phaseSeconds : t;
        HubWave::Levels levels = w.hubWave.step(target, w.hubReduceMotion, a.clock.has_value(), waveTime);
        bool showsWave = h->text.waiting + h->text.working + h->text.errors > 0;
        bool still = showsWave && (w.hubReduceMotion || (levels[0] + levels[1] + levels[2] <= 1e-4 ||
                                                         !w.hubWave.isMoving()));
        if (!showsWave) still = !w.hubWave.isMoving();
        double sampleBase = t;
        if (still) {
            Hasher hs;
            hs.combineAll(h->text, a.textHidden, w.hubReduceMotion, h->study.has_value());
            if (h->study) hashInto(hs, *h->study);
            hashInto(hs, lead.spec);
            for (const Pip& p : h->pips) hs.combineAll(toString(p.state), p.seed);
            int64_t signature = static_cast<int64_t>(hs.finalize());
            if ((a.encode || a.rasterOnly) && a.lastHash && w.hubStillSignature && *w.hubStillSignature == signature) {
                w.result = KeyWorker::Result::unchanged();
                return;
            }
            w.hubStillSignature = signature;
            if (!a.clock) sampleBase = 0.4;
        } else {
            w.hubStillSignature.reset();
        }
        auto times = hubSampleTimes(4, a.clock, sampleBase);
        renderHubLight(h->pips, h->urgent, lead, times, w.light.data(), w.hubScratch(), a.clock);
        if (!h->travellers.empty()) {
            renderKeyLights(h->travellers, w.grid, w.extra.data());
            const LinearRGB& bg = linearKeyBackground;
            for (size_t i = 0; i < w.light.size(); ++i) {
                w.light[i].r += w.extra[i].r - bg.r;
                w.light[i].g += w.extra[i].g - bg.g;
                w.light[i].b += w.extra[i].b - bg.b;
            }
        }
        w.addStageTime(0, clock);
        w.quantize(w.light, still ? 0u : frameSeed(frameIndex));
        w.addStageTime(1, clock);
        if (!a.textHidden) {
            if (h->study) HubDesignStudy::render(canvas, h->text, *h->study, *a.fonts, lead);
            else drawHubKeyText(h->text, canvas, *a.fonts, lead);
            if (h->study && !h->study->production) HubDesignStudy::drawPulseLine(canvas, h->text, *h->study, lead, times);
            else if (showsWave) HubWave::stroke(canvas, levels, 118, 118, still, false, waveTime, a.clock.has_value(), w.hubStroke);
            else HubWave::drawStaticAccent(canvas, HubWave::levels(h->text, lead), w.hubStroke);
        }
    } else if (auto sm = job.as<SummaryJob>()) {
        const PaletteSet& lead = sm->lead ? *sm->lead : PaletteSet::standard();
        auto times = hubSampleTimes(4, a.clock, t);
        renderHubLight({}, sm->urgent, lead, times, w.light.data(), w.hubScratch(), a.clock);
        if (!sm->travellers.empty()) {
            renderKeyLights(sm->travellers, w.grid, w.extra.data());
            const LinearRGB& bg = linearKeyBackground;
            for (size_t i = 0; i < w.light.size(); ++i) {
                w.light[i].r += w.extra[i].r - bg.r;
                w.light[i].g += w.extra[i].g - bg.g;
                w.light[i].b += w.extra[i].b - bg.b;
            }
        }
        w.addStageTime(0, clock);
        w.quantize(w.light, frameSeed(frameIndex));
        w.addStageTime(1, clock);
        if (!a.textHidden) drawSummaryKeyText(sm->text, canvas, *a.fonts);
    } else if (auto s = job.as<SessionJob>()) {
        bool hideCurrent = s->cur.state == OrbState::empty && !s->prev;
        auto characterName = vazadar::characterName(a.theme);
        if (characterName && CharacterRenderer::shared().scene(*characterName)) {
            w.fillVoid();
            const LinearRGB& bg = linearKeyBackground;
            std::fill(w.light.begin(), w.light.end(), Quad{bg.r, bg.g, bg.b, 0});
            std::vector<RectF> textRects;
            if (!hideCurrent && !a.textHidden) textRects = w.measureSessionTextLayer(*s, hideCurrent, pass);
            SessionActivity activity = s->displayedActivity(t);
            const auto& ramps = s->palette().characterRamps;
            auto ramp = ramps.find(orbState(activity));
            if (activity != SessionActivity::empty && ramp != ramps.end()) {
                std::optional<double> clockPhase;
                if (a.clock) clockPhase = a.clock->phaseSeconds;
                CharacterRenderer::shared().draw(*characterName, activity, ramp->second, canvas.cr(),
                                                 RectF{0, 0, 118, 118}, textRects, t, s->uid.value_or(""), clockPhase);
            }
            w.flush();
            w.characterPixels = w.rgbx;
            w.drewCharacter = true;
            w.addStageTime(0, clock);
            w.retainOrbPixels(brightness);
            w.drawSessionTextLayer(*s, hideCurrent, pass, std::nullopt, 1.0);
        } else {
        std::vector<KeyLight> lights;
        if (s->resident && !hideCurrent) {
            KeyLight own;
            own.samples = s->fieldSamples(t);
            own.seed = s->seed;
            lights.push_back(std::move(own));
        }
        for (const auto& tr : s->travellers) lights.push_back(tr);
        if (lights.size() == 1 && s->travellers.empty() && samplesSteady(lights.front().samples)) {
            const auto& samples = lights.front().samples;
            bool reuse = w.streamingKeyBase && w.streamingKeyBase->n == w.grid.n &&
                         w.streamingKeyBase->parameters == samples.front().p;
            if (!reuse) {
                w.streamingKeyBase = std::make_shared<PreparedFieldBase>();
                w.streamingKeyBase->n = w.grid.n;
                w.streamingKeyBase->parameters = samples.front().p;
            }
            std::fill(w.light.begin(), w.light.end(), Quad{});
            for (size_t i = 0; i < samples.size(); ++i) {
                PreparedField field(samples[i], w.grid, s->seed, 0, 0);
                field.attachBase(w.streamingKeyBase, i == 0 && !reuse);
                field.accumulate(0, w.grid.n, 0, w.grid.n, true, w.light.data(), 0, 1.0f, LinearRGB{}, 0.0f);
            }
            float inv = 1.0f / static_cast<float>(samples.size());
            for (auto& q : w.light) q.r *= inv, q.g *= inv, q.b *= inv;
            w.addStageTime(0, clock);
            w.quantize(w.light, frameSeed(frameIndex));
            w.addStageTime(1, clock);
        } else if (!lights.empty()) {
            renderKeyLights(lights, w.grid, w.light.data());
            w.addStageTime(0, clock);
            w.quantize(w.light, frameSeed(frameIndex));
            w.addStageTime(1, clock);
        } else {
            w.fillVoid();
            // Keep the light buffer in step with the raster, so packet fitting never dims stale light.
            const LinearRGB& bg = linearKeyBackground;
            std::fill(w.light.begin(), w.light.end(), Quad{bg.r, bg.g, bg.b, 0});
        }
        w.retainOrbPixels(brightness);
        w.drawSessionTextLayer(*s, hideCurrent, pass, std::nullopt, 1.0);
        }
    }

    w.flush();
    w.addStageTime(2, clock);
    w.applyBrightness(brightness);

    auto session = job.as<SessionJob>();
    std::optional<int64_t> hash;
    if (a.encode && session && w.lastDeliveredPixels && a.lastHash && *a.lastHash == w.lastDeliveredPixels->hash &&
        w.lastDeliveredPixels->bytes == w.rgbx) {
        w.lastStatic.reset();
        w.result = KeyWorker::Result::unchanged();
        return;
    }
    hash = w.rasterHash();
    if (sig) w.lastStatic = KeyWorker::StaticRecord{*sig, ageText(job, ageTime)};
    else w.lastStatic.reset();
    w.addStageTime(3, clock);

    if (!a.encode) {
        if (a.rasterOnly) {
            w.result = (a.lastHash && *a.lastHash == *hash) ? KeyWorker::Result::unchanged() : KeyWorker::Result::raw(*hash);
            return;
        }
        if (w.encoder.adapter() && w.scale == 1 && session) {
            int32_t q = sessionStartQuality(*session, a.textHidden);
            bool fitted = false;
            if (!w.governorHolds(*session)) {
                auto jpeg = w.encoder.adapter()->encodeAt(w.rgbx.data(), q);
                if (!jpeg) {
                    w.result = KeyWorker::Result::failed(w.encoder.lastError());
                    return;
                }
                fitted = jpeg->size() <= keyPacketBudget;
            }
            if (!fitted) {
                auto fit = w.fitSessionKey(*session, frameSeed(frameIndex), pass, brightness, q, std::nullopt);
                if (!fit) {
                    w.result = KeyWorker::Result::failed("session text exceeds its quality-floor packet budget");
                    return;
                }
                hash = w.rasterHash();
            }
        }
        w.result = KeyWorker::Result::raw(*hash);
        return;
    }

    if (a.lastHash && *a.lastHash == *hash) {
        w.result = KeyWorker::Result::unchanged();
        return;
    }
    auto* adapter = w.encoder.adapter();
    if (!adapter) {
        w.result = KeyWorker::Result::failed(w.encoder.lastError());
        return;
    }
    std::vector<uint8_t> jpeg;
    int32_t quality = 0;
    if (session) {
        int32_t q = sessionStartQuality(*session, a.textHidden);
        bool governed = w.governorHolds(*session);
        bool accepted = false;
        if (!governed) {
            KeyJPEGResult r = adapter->encode(w.rgbx.data(), q);
            if (!r.jpeg) {
                w.result = KeyWorker::Result::failed(w.encoder.lastError());
                return;
            }
            if (!r.jpeg->empty() && r.jpeg->size() <= keyPacketBudget) {
                jpeg = std::move(*r.jpeg);
                quality = r.quality;
                accepted = true;
            }
        }
        if (!accepted) {
            auto fit = w.fitSessionKey(*session, frameSeed(frameIndex), pass, brightness, q, std::nullopt);
            if (!fit) {
                w.result = KeyWorker::Result::failed("session text exceeds its quality-floor packet budget");
                return;
            }
            jpeg = std::move(fit->first);
            quality = fit->second;
        }
        w.addStageTime(4, clock);
        int64_t finalHash = w.rasterHash();
        w.addStageTime(3, clock);
        if (a.lastHash && *a.lastHash == finalHash) {
            w.result = KeyWorker::Result::unchanged();
            return;
        }
        w.lastDeliveredPixels = KeyWorker::Delivered{w.rgbx, finalHash};
        w.result = KeyWorker::Result::image(std::move(jpeg), finalHash, quality);
        return;
    }

    const bool typewriter = drawsTypewriter(job) && !a.textHidden;
    int32_t start = typewriter ? 62 : 78;
    KeyJPEGResult r = adapter->encode(w.rgbx.data(), start);
    if (!r.jpeg) {
        w.result = KeyWorker::Result::failed(w.encoder.lastError());
        return;
    }
    w.addStageTime(4, clock);
    jpeg = std::move(*r.jpeg);
    quality = r.quality;
    if (auto f = job.as<FocusJob>()) {
        if (isTranscript(*f) && quality < 62) {
            FocusJob dimmed = *f;
            std::get<FocusTileText::Transcript>(dimmed.tile.value).tile.dimOlder = true;
            KeyRenderArgs again = a;
            again.lastHash.reset();
            again.encode = true;
            again.rasterOnly = false;
            again.ageTime.reset();
            renderKey(KeyJob{dimmed}, index, w, again);
            w.fellBack = true;
            return;
        }
        int32_t v = typewriter ? 62 : 78;
        if (quality < v || jpeg.size() > keyPacketBudget) {
            auto fit = w.fitFocusKey(*f, frameSeed(frameIndex), pass, a.panel, brightness, v, a.ageTime);
            if (fit) {
                jpeg = std::move(fit->first);
                quality = fit->second;
                hash = w.rasterHash();
                if (a.lastHash && *a.lastHash == *hash) {
                    w.result = KeyWorker::Result::unchanged();
                    return;
                }
            } else {
                KeyJPEGResult last = adapter->encode(w.rgbx.data(), 20);
                if (!last.jpeg) {
                    w.result = KeyWorker::Result::failed(w.encoder.lastError());
                    return;
                }
                jpeg = std::move(*last.jpeg);
                quality = last.quality;
            }
        }
    }
    if (jpeg.size() > keyPacketBudget) {
        KeyJPEGResult last = adapter->encode(w.rgbx.data(), 20);
        if (last.jpeg && !last.jpeg->empty()) {
            jpeg = std::move(*last.jpeg);
            quality = last.quality;
        }
    }
    if (jpeg.empty() || jpeg.size() > keyPacketBudget) {
        // An image over one device packet is never handed on; the key keeps its old image.
        w.result = KeyWorker::Result::failed("key image exceeds one device packet at the lowest quality");
        return;
    }
    w.result = KeyWorker::Result::image(std::move(jpeg), *hash, quality);
}

}  // namespace vazadar
