#include "VazadarRender/Keys/KeyRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarRender/Character/CharacterRenderer.hpp"
#include "VazadarRender/Text/KeyFaceText.hpp"

namespace vazadar {

namespace {

constexpr int64_t keySide = FieldGrid::keySide;
constexpr int64_t panelSide = FieldGrid::panelSide;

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

// Whole seconds of a time, saturated to the 64-bit range; 0 for NaN.
int64_t wholeSeconds(double t) {
    if (std::isnan(t)) return 0;
    if (t >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (t <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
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

const BrightnessTable& brightnessOf(const KeyRenderArgs& a) {
    static const BrightnessTable none;
    return a.brightness ? *a.brightness : none;
}

}  // namespace

std::optional<int64_t> KeyRenderer::staticSignature(const KeyJob& job) {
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

bool KeyRenderer::drawsTypewriter(const KeyJob& job) {
    if (auto f = job.as<FocusJob>())
        return std::holds_alternative<FocusTileText::Transcript>(f->tile.value) ||
               std::holds_alternative<FocusTileText::QuestionStripTile>(f->tile.value);
    if (auto s = job.as<SessionJob>()) return s->hasStreamingText();
    return false;
}

void KeyRenderer::render(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args) {
    KeyRenderer(job, index, worker, args).run();
}

KeyRenderer::KeyRenderer(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args)
    : job_(job),
      index_(index),
      w_(worker),
      a_(args),
      t_(args.time),
      ageTime_(args.ageTime.value_or(args.time)),
      sig_(staticSignature(job)),
      brightness_(brightnessOf(args)),
      pass_{args.fonts, args.textHidden, args.time, args.textSpeed, args.clock} {}

bool KeyRenderer::keepIfUnchanged(const KeyJob& job, int64_t index, KeyWorker& worker, const KeyRenderArgs& args) {
    return KeyRenderer(job, index, worker, args).begin();
}

bool KeyRenderer::begin() {
    w_.result.reset();
    if (!job_.as<SessionJob>()) w_.retainedOrbPixels.reset();
    w_.fellBack = false;
    w_.drewCharacter = false;
    w_.characterFitStep.reset();
    if (!unchangedStatic()) return false;
    w_.result = KeyWorker::Result::unchanged();
    return true;
}

void KeyRenderer::run() {
    if (begin()) return;
    if (!w_.hasContext()) {
        w_.result = KeyWorker::Result::failed("CGContext unavailable");
        return;
    }
    if (!job_.as<HubJob>()) w_.hubStillSignature.reset();
    frameIndex_ = a_.clock ? DemoLoopClock::frameIndex(a_.clock->phaseSeconds) : frameIndexAt(t_);
    if (auto s = job_.as<SessionJob>(); s && s->isStatic()) frameIndex_ = 0;
    if (auto f = job_.as<FocusJob>(); f && f->session.isStatic()) frameIndex_ = 0;
    clock_ = w_.threadCPUClock();

    if (auto f = job_.as<FocusJob>()) {
        drawFocus(*f);
    } else if (auto n = job_.as<NoticeJob>()) {
        w_.fillVoid();
        drawNoticeKeyText(n->title, n->detail, n->ink, w_.canvas(), *a_.fonts);
    } else if (auto tp = job_.as<TopicJob>()) {
        w_.fillVoid();
        drawTopicKeyText(tp->key, w_.canvas(), *a_.fonts);
    } else if (auto h = job_.as<HubJob>()) {
        if (!drawHub(*h)) {
            w_.result = KeyWorker::Result::unchanged();
            return;
        }
    } else if (auto sm = job_.as<SummaryJob>()) {
        drawSummary(*sm);
    } else if (auto s = job_.as<SessionJob>()) {
        drawSession(*s);
    }

    if (!finishRaster()) {
        w_.result = KeyWorker::Result::unchanged();
        return;
    }
    if (!a_.encode) {
        keepRaw();
        return;
    }
    if (a_.lastHash && *a_.lastHash == *hash_) {
        w_.result = KeyWorker::Result::unchanged();
        return;
    }
    if (!w_.encoder.adapter()) {
        w_.result = KeyWorker::Result::failed(w_.encoder.lastError());
        return;
    }
    if (auto session = job_.as<SessionJob>()) encodeSession(*session);
    else encodeKey();
}

// A key that shows what it showed last time (same static content, same age text) is left alone.
// A session key of a character theme moves even when its session does not.
bool KeyRenderer::unchangedStatic() {
    if ((isCharacter(a_.theme) && job_.showsSessionState()) || !sig_ || !a_.lastHash) return false;
    KeyWorker::StaticRecord record{*sig_, ageText(job_, ageTime_)};
    return w_.lastStatic && w_.lastStatic->sig == record.sig && w_.lastStatic->elapsed == record.elapsed;
}

void KeyRenderer::drawFocus(const FocusJob& f) {
    Canvas& canvas = w_.canvas();
    if (a_.panel) {
        const int64_t scale = w_.scale;
        w_.beginPixelWrite();
        quantizeLight(a_.panel, panelSide * scale, (index_ % KeypadGeometry::columns) * KeypadGeometry::pitch * scale,
                      (index_ / KeypadGeometry::columns) * KeypadGeometry::pitch * scale, w_.side,
                      frameSeed(frameIndex_), w_.pixels());
        w_.endPixelWrite();
    } else {
        w_.fillVoid();
    }
    w_.addStageTime(1, clock_);
    if (auto wash = f.tile.approveWash()) drawApproveWash(canvas, *wash == FocusTileText::Wash::strong, false, keySide);
    bool transcriptOrNone = std::holds_alternative<FocusTileText::Transcript>(f.tile.value) ||
                            std::holds_alternative<FocusTileText::None>(f.tile.value);
    auto characterName = vazadar::characterName(a_.theme);
    // The character of a character theme stands on the focus view's bottom middle key.
    if (index_ == 7 && transcriptOrNone && characterName && CharacterRenderer::shared().scene(*characterName)) {
        SessionActivity activity = f.session.displayedActivity(t_);
        const auto& ramps = f.session.palette().characterRamps;
        auto ramp = ramps.find(orbState(activity));
        if (activity != SessionActivity::empty && ramp != ramps.end()) {
            std::optional<double> clockPhase;
            if (a_.clock) clockPhase = a_.clock->phaseSeconds;
            CharacterRenderer::shared().draw(*characterName, activity, ramp->second, canvas.cr(),
                                             RectF{0, 0, keySide, keySide}, {}, t_, f.session.uid.value_or(""),
                                             clockPhase);
        }
    }
    if (!a_.textHidden) {
        canvas.save();
        drawFocusTileText(f.tile, canvas, *a_.fonts, f.session.palette(), a_.ageTime, t_, 1.0);
        canvas.restore();
    }
}

// False when the hub stands still and shows what it showed last time.
bool KeyRenderer::drawHub(const HubJob& h) {
    const PaletteSet& lead = h.lead ? *h.lead : PaletteSet::standard();
    HubWave::Levels target = HubWave::levels(h.text, lead);
    double waveTime = a_.clock ? static_cast<double>(a_.clock->loopIndex) * 60.0 + a_.clock->phaseSeconds : t_;
    HubWave::Levels levels = w_.hubWave.step(target, w_.hubReduceMotion, a_.clock.has_value(), waveTime);
    bool showsWave = h.text.waiting + h.text.working + h.text.errors > 0;
    bool still = showsWave && (w_.hubReduceMotion || (levels[0] + levels[1] + levels[2] <= 1e-4 ||
                                                      !w_.hubWave.isMoving()));
    if (!showsWave) still = !w_.hubWave.isMoving();
    double sampleBase = t_;
    if (still) {
        Hasher hs;
        hs.combineAll(h.text, a_.textHidden, w_.hubReduceMotion, h.study.has_value());
        if (h.study) hashInto(hs, *h.study);
        hashInto(hs, lead.spec);
        for (const Pip& p : h.pips) hs.combineAll(toString(p.state), p.seed);
        int64_t signature = static_cast<int64_t>(hs.finalize());
        if ((a_.encode || a_.rasterOnly) && a_.lastHash && w_.hubStillSignature && *w_.hubStillSignature == signature)
            return false;
        w_.hubStillSignature = signature;
        if (!a_.clock) sampleBase = 0.4;
    } else {
        w_.hubStillSignature.reset();
    }
    auto times = hubSampleTimes(4, a_.clock, sampleBase);
    renderHubLight(h.pips, h.urgent, lead, times, w_.light.data(), w_.hubScratch(), a_.clock);
    addTravellerLight(h.travellers);
    w_.addStageTime(0, clock_);
    quantizeKeyLight(still ? 0u : frameSeed(frameIndex_));
    w_.addStageTime(1, clock_);
    if (a_.textHidden) return true;
    Canvas& canvas = w_.canvas();
    if (h.study) HubDesignStudy::render(canvas, h.text, *h.study, *a_.fonts, lead);
    else drawHubKeyText(h.text, canvas, *a_.fonts, lead);
    if (h.study && !h.study->production) HubDesignStudy::drawPulseLine(canvas, h.text, *h.study, lead, times);
    else if (showsWave)
        HubWave::stroke(canvas, levels, keySide, keySide, still, false, waveTime, a_.clock.has_value(), w_.hubStroke);
    else HubWave::drawStaticAccent(canvas, HubWave::levels(h.text, lead), w_.hubStroke);
    return true;
}

void KeyRenderer::drawSummary(const SummaryJob& sm) {
    const PaletteSet& lead = sm.lead ? *sm.lead : PaletteSet::standard();
    auto times = hubSampleTimes(4, a_.clock, t_);
    renderHubLight({}, sm.urgent, lead, times, w_.light.data(), w_.hubScratch(), a_.clock);
    addTravellerLight(sm.travellers);
    w_.addStageTime(0, clock_);
    quantizeKeyLight(frameSeed(frameIndex_));
    w_.addStageTime(1, clock_);
    if (!a_.textHidden) drawSummaryKeyText(sm.text, w_.canvas(), *a_.fonts);
}

// Sessions passing through a hub or summary key add their light on top of the key's own.
void KeyRenderer::addTravellerLight(const std::vector<KeyLight>& travellers) {
    if (travellers.empty()) return;
    renderKeyLights(travellers, w_.grid, w_.extra.data());
    const LinearRGB& bg = linearKeyBackground;
    for (size_t i = 0; i < w_.light.size(); ++i) {
        w_.light[i].r += w_.extra[i].r - bg.r;
        w_.light[i].g += w_.extra[i].g - bg.g;
        w_.light[i].b += w_.extra[i].b - bg.b;
    }
}

void KeyRenderer::drawSession(const SessionJob& s) {
    bool hideCurrent = s.cur.state == OrbState::empty && !s.prev;
    auto characterName = vazadar::characterName(a_.theme);
    if (characterName && CharacterRenderer::shared().scene(*characterName))
        drawCharacterSession(s, std::string(*characterName), hideCurrent);
    else drawSessionLight(s, hideCurrent);
    w_.retainOrbPixels(brightness_);
    w_.drawSessionTextLayer(s, hideCurrent, pass_, std::nullopt, 1.0);
}

void KeyRenderer::drawCharacterSession(const SessionJob& s, const std::string& character, bool hideCurrent) {
    w_.fillVoid();
    const LinearRGB& bg = linearKeyBackground;
    std::fill(w_.light.begin(), w_.light.end(), Quad{bg.r, bg.g, bg.b, 0});
    std::vector<RectF> textRects;
    if (!hideCurrent && !a_.textHidden) textRects = w_.measureSessionTextLayer(s, hideCurrent, pass_);
    SessionActivity activity = s.displayedActivity(t_);
    const auto& ramps = s.palette().characterRamps;
    auto ramp = ramps.find(orbState(activity));
    if (activity != SessionActivity::empty && ramp != ramps.end()) {
        std::optional<double> clockPhase;
        if (a_.clock) clockPhase = a_.clock->phaseSeconds;
        CharacterRenderer::shared().draw(character, activity, ramp->second, w_.canvas().cr(),
                                         RectF{0, 0, keySide, keySide}, textRects, t_, s.uid.value_or(""), clockPhase);
    }
    w_.flush();
    w_.characterPixels = w_.rgbx;
    w_.drewCharacter = true;
    w_.addStageTime(0, clock_);
}

void KeyRenderer::quantizeKeyLight(uint32_t seed) {
    if (a_.dither && w_.scale == 1 && (!dither_ || dither_->seed() != seed)) dither_ = a_.dither->pattern(seed, w_.side);
    w_.quantize(w_.light, seed, dither_.get());
}

void KeyRenderer::drawSessionLight(const SessionJob& s, bool hideCurrent) {
    std::vector<KeyLight> lights;
    if (s.resident && !hideCurrent) {
        KeyLight own;
        own.samples = s.fieldSamples(t_);
        own.seed = s.seed;
        lights.push_back(std::move(own));
    }
    for (const auto& tr : s.travellers) lights.push_back(tr);
    if (lights.size() == 1 && s.travellers.empty() && samplesSteady(lights.front().samples)) {
        // A steady light reuses the worker's prepared field base.
        const auto& samples = lights.front().samples;
        bool reuse = w_.streamingKeyBase && w_.streamingKeyBase->n == w_.grid.n &&
                     w_.streamingKeyBase->parameters == samples.front().p;
        if (!reuse) {
            w_.streamingKeyBase = std::make_shared<PreparedFieldBase>();
            w_.streamingKeyBase->n = w_.grid.n;
            w_.streamingKeyBase->parameters = samples.front().p;
        }
        std::fill(w_.light.begin(), w_.light.end(), Quad{});
        std::vector<std::unique_ptr<PreparedField>> fields;
        std::vector<PreparedField::Pass> passes;
        for (size_t i = 0; i < samples.size(); ++i) {
            fields.push_back(std::make_unique<PreparedField>(samples[i], w_.grid, s.seed, 0, 0));
            fields.back()->attachBase(w_.streamingKeyBase, i == 0 && !reuse);
            passes.push_back({fields.back().get(), 1.0f, LinearRGB{}, 0.0f});
        }
        PreparedField::accumulateAll(passes, 0, w_.grid.n, 0, w_.grid.n, true, w_.light.data(), 0);
        float inv = 1.0f / static_cast<float>(samples.size());
        for (auto& q : w_.light) q.r *= inv, q.g *= inv, q.b *= inv;
        w_.addStageTime(0, clock_);
        quantizeKeyLight(frameSeed(frameIndex_));
        w_.addStageTime(1, clock_);
    } else if (!lights.empty()) {
        renderKeyLights(lights, w_.grid, w_.light.data());
        w_.addStageTime(0, clock_);
        quantizeKeyLight(frameSeed(frameIndex_));
        w_.addStageTime(1, clock_);
    } else {
        w_.fillVoid();
        // Keep the light buffer in step with the raster, so packet fitting never dims stale light.
        const LinearRGB& bg = linearKeyBackground;
        std::fill(w_.light.begin(), w_.light.end(), Quad{bg.r, bg.g, bg.b, 0});
    }
}

// Flushes and hashes the raster; false when a session key's pixels equal those last delivered.
bool KeyRenderer::finishRaster() {
    w_.flush();
    w_.addStageTime(2, clock_);
    w_.applyBrightness(brightness_);
    if (a_.encode && job_.as<SessionJob>() && w_.lastDeliveredPixels && a_.lastHash &&
        *a_.lastHash == w_.lastDeliveredPixels->hash && w_.lastDeliveredPixels->bytes == w_.rgbx) {
        w_.lastStatic.reset();
        return false;
    }
    hash_ = w_.rasterHash();
    if (sig_) w_.lastStatic = KeyWorker::StaticRecord{*sig_, ageText(job_, ageTime_)};
    else w_.lastStatic.reset();
    w_.addStageTime(3, clock_);
    return true;
}

// An unencoded pass keeps the raster; a session key is still fitted to one packet when the
// worker can encode, so exports show what the keypad would.
void KeyRenderer::keepRaw() {
    if (a_.rasterOnly) {
        w_.result = (a_.lastHash && *a_.lastHash == *hash_) ? KeyWorker::Result::unchanged()
                                                            : KeyWorker::Result::raw(*hash_);
        return;
    }
    auto session = job_.as<SessionJob>();
    if (w_.encoder.adapter() && w_.scale == 1 && session) {
        int32_t q = sessionStartQuality(*session, a_.textHidden);
        bool fitted = false;
        if (!w_.governorHolds(*session)) {
            auto jpeg = w_.encoder.adapter()->encodeAt(w_.rgbx.data(), q);
            if (!jpeg) {
                w_.result = KeyWorker::Result::failed(w_.encoder.lastError());
                return;
            }
            fitted = jpeg->size() <= keyPacketBudget;
        }
        if (!fitted) {
            auto fit = w_.fitSessionKey(*session, frameSeed(frameIndex_), pass_, brightness_, q, std::nullopt);
            if (!fit) {
                w_.result = KeyWorker::Result::failed("session text exceeds its quality-floor packet budget");
                return;
            }
            hash_ = w_.rasterHash();
        }
    }
    w_.result = KeyWorker::Result::raw(*hash_);
}

void KeyRenderer::encodeSession(const SessionJob& session) {
    auto* adapter = w_.encoder.adapter();
    std::vector<uint8_t> jpeg;
    int32_t quality = 0;
    int32_t q = sessionStartQuality(session, a_.textHidden);
    bool accepted = false;
    if (!w_.governorHolds(session)) {
        KeyJPEGResult r = adapter->encode(w_.rgbx.data(), q);
        if (!r.jpeg) {
            w_.result = KeyWorker::Result::failed(w_.encoder.lastError());
            return;
        }
        if (!r.jpeg->empty() && r.jpeg->size() <= keyPacketBudget) {
            jpeg = std::move(*r.jpeg);
            quality = r.quality;
            accepted = true;
        }
    }
    if (!accepted) {
        auto fit = w_.fitSessionKey(session, frameSeed(frameIndex_), pass_, brightness_, q, std::nullopt);
        if (!fit) {
            w_.result = KeyWorker::Result::failed("session text exceeds its quality-floor packet budget");
            return;
        }
        jpeg = std::move(fit->first);
        quality = fit->second;
    }
    w_.addStageTime(4, clock_);
    // An image the ladder accepted is the raster finishRaster hashed; fitting redraws it.
    int64_t finalHash = accepted && hash_ ? *hash_ : w_.rasterHash();
    w_.addStageTime(3, clock_);
    if (a_.lastHash && *a_.lastHash == finalHash) {
        w_.result = KeyWorker::Result::unchanged();
        return;
    }
    // Copied into the kept buffer, which already has the room.
    if (!w_.lastDeliveredPixels) w_.lastDeliveredPixels.emplace();
    w_.lastDeliveredPixels->bytes.assign(w_.rgbx.begin(), w_.rgbx.end());
    w_.lastDeliveredPixels->hash = finalHash;
    w_.result = KeyWorker::Result::image(std::move(jpeg), finalHash, quality);
}

void KeyRenderer::encodeKey() {
    auto* adapter = w_.encoder.adapter();
    const bool typewriter = drawsTypewriter(job_) && !a_.textHidden;
    const int32_t minimum = typewriter ? 62 : 78;
    KeyJPEGResult r = adapter->encode(w_.rgbx.data(), minimum);
    if (!r.jpeg) {
        w_.result = KeyWorker::Result::failed(w_.encoder.lastError());
        return;
    }
    w_.addStageTime(4, clock_);
    std::vector<uint8_t> jpeg = std::move(*r.jpeg);
    int32_t quality = r.quality;
    if (auto f = job_.as<FocusJob>()) {
        if (isTranscript(*f) && quality < 62) {
            // Too much text for its quality: the transcript is drawn again with older lines dimmed.
            FocusJob dimmed = *f;
            std::get<FocusTileText::Transcript>(dimmed.tile.value).tile.dimOlder = true;
            KeyRenderArgs again = a_;
            again.lastHash.reset();
            again.encode = true;
            again.rasterOnly = false;
            again.ageTime.reset();
            render(KeyJob{dimmed}, index_, w_, again);
            w_.fellBack = true;
            return;
        }
        if ((quality < minimum || jpeg.size() > keyPacketBudget) && !fitFocus(*f, jpeg, quality)) return;
    }
    if (jpeg.size() > keyPacketBudget) {
        KeyJPEGResult last = adapter->encode(w_.rgbx.data(), 20);
        if (last.jpeg && !last.jpeg->empty()) {
            jpeg = std::move(*last.jpeg);
            quality = last.quality;
        }
    }
    if (jpeg.empty() || jpeg.size() > keyPacketBudget) {
        // An image over one device packet is never handed on; the key keeps its old image.
        w_.result = KeyWorker::Result::failed("key image exceeds one device packet at the lowest quality");
        return;
    }
    w_.result = KeyWorker::Result::image(std::move(jpeg), *hash_, quality);
}

// Fits a focus key under its quality minimum into one packet; false when the result is set
// (unchanged or failed) and nothing is left to deliver.
bool KeyRenderer::fitFocus(const FocusJob& f, std::vector<uint8_t>& jpeg, int32_t& quality) {
    const int32_t minimum = drawsTypewriter(job_) && !a_.textHidden ? 62 : 78;
    auto fit = w_.fitFocusKey(f, frameSeed(frameIndex_), pass_, a_.panel, brightness_, minimum, a_.ageTime);
    if (fit) {
        jpeg = std::move(fit->first);
        quality = fit->second;
        hash_ = w_.rasterHash();
        if (a_.lastHash && *a_.lastHash == *hash_) {
            w_.result = KeyWorker::Result::unchanged();
            return false;
        }
        return true;
    }
    KeyJPEGResult last = w_.encoder.adapter()->encode(w_.rgbx.data(), 20);
    if (!last.jpeg) {
        w_.result = KeyWorker::Result::failed(w_.encoder.lastError());
        return false;
    }
    jpeg = std::move(*last.jpeg);
    quality = last.quality;
    return true;
}

}  // namespace vazadar
