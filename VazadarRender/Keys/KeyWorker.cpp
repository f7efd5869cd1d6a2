#include "VazadarRender/Keys/KeyWorker.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "VazadarRender/Text/KeyFaceText.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarRender/Text/SessionKeyText.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {
constexpr uint8_t bgR = 11, bgG = 9, bgB = 8;
}

BrightnessTable brightnessTable(double x) {
    float a = 0;
    if (!(x <= 0)) {
        if (x > 1 || !(static_cast<float>(x) < 0.9995f)) return std::nullopt;
        a = static_cast<float>(x);
    }
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        float c = static_cast<float>(i) / 255.0f;
        float lin = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        float y = std::max(a * lin, 0.0f);
        float e = y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 1.0f / 2.4f) - 0.055f;
        float v = std::min(std::max(e * 255.0f + 0.5f, 0.0f), 255.0f);
        table[i] = static_cast<uint8_t>(v);
    }
    return table;
}

std::vector<TextVariant> textVariants(const SessionJob& job) {
    std::vector<TextVariant> out;
    const bool streaming = job.hasStreamingText();
    if (job.isRemote && isWaiting(job.cur.state) && !streaming) {
        for (float a : {0.95f, 0.90f, 0.85f, 0.80f, 0.75f, 0.70f, 0.65f, 0.60f, 0.55f}) out.push_back({std::nullopt, a});
        return out;
    }
    if (streaming) {
        for (double v : {0.75, 0.70, 0.65, 0.60, 0.55}) out.push_back({v, 1.0f});
        if (job.isRemote) {
            out.push_back({0.55, 0.95f});
            out.push_back({0.55, 0.90f});
            out.push_back({0.55, 0.85f});
            out.push_back({0.55, 0.80f});
            out.push_back({0.50, 0.80f});
            out.push_back({0.50, 0.75f});
            out.push_back({0.50, 0.70f});
        }
    }
    return out;
}

int32_t sessionStartQuality(const SessionJob& job, bool textHidden) {
    if (job.hasStreamingText() && !textHidden) return 62;
    if (isWaiting(job.cur.state)) return 74;
    return 78;
}

KeyWorker::KeyWorker(int64_t scaleIn, std::shared_ptr<KeyJPEGEncoding> adapter)
    : scale(std::max<int64_t>(scaleIn, 1)),
      side(FieldGrid::keySide * std::max<int64_t>(scaleIn, 1)),
      grid(FieldGrid::key(std::max<int64_t>(scaleIn, 1))),
      encoder(std::move(adapter)),
      profileStages(profileStagesFromEnvironment()),
      governorChangedT(-std::numeric_limits<double>::infinity()),
      governorLowerFailedT(-std::numeric_limits<double>::infinity()) {
    const size_t count = static_cast<size_t>(side * side);
    light.resize(count);
    extra.resize(count);
    rgbx.assign(count * 4, 255);
    characterPixels.assign(count * 4, 0);
    const int stride = static_cast<int>(side * 4);
    surface_ = cairo_image_surface_create_for_data(rgbx.data(), CAIRO_FORMAT_RGB24, static_cast<int>(side),
                                                   static_cast<int>(side), stride);
    if (cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) {
        cr_ = cairo_create(surface_);
        if (cairo_status(cr_) == CAIRO_STATUS_SUCCESS) {
            cairo_scale(cr_, static_cast<double>(scale), static_cast<double>(scale));
            cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
            canvas_ = std::make_unique<Canvas>(cr_);
        }
    }
}

KeyWorker::~KeyWorker() {
    canvas_.reset();
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

HubLightScratch& KeyWorker::hubScratch() {
    if (!hubScratch_) hubScratch_ = std::make_unique<HubLightScratch>(grid.n, grid.n);
    return *hubScratch_;
}

uint64_t KeyWorker::threadCPUClock() {
    if (!profileStages) return 0;
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) {
        if (!clockFallbackLogged_) {
            clockFallbackLogged_ = 1;
            renderLog(RenderLogLevel::error, "thread CPU clock unavailable; stage time recorded as 0");
        }
        return 0;
    }
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void KeyWorker::addStageTime(int stage, uint64_t& start) {
    if (!profileStages || stage < 0 || stage > 4) return;
    uint64_t now = threadCPUClock();
    if (now >= start) stageNanos[stage] += now - start;
    start = now;
}

void KeyWorker::beginPixelWrite() {
    if (surface_) cairo_surface_flush(surface_);
}
void KeyWorker::endPixelWrite() {
    if (surface_) cairo_surface_mark_dirty(surface_);
}
void KeyWorker::flush() {
    if (canvas_) canvas_->flush();
    if (surface_) cairo_surface_flush(surface_);
}

uint32_t KeyWorker::fillVoid() {
    beginPixelWrite();
    uint32_t* px = pixels();
    std::fill(px, px + side * side, backgroundPixel);
    endPixelWrite();
    return uint32_t(bgR) | (uint32_t(bgG) << 8) | (uint32_t(bgB) << 16);
}

void KeyWorker::dimCharacter(float f) {
    beginPixelWrite();
    const size_t count = static_cast<size_t>(side * side);
    const uint8_t bgBytes[3] = {bgB, bgG, bgR};  // memory order B, G, R
    for (size_t i = 0; i < count; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            float c = characterPixels[i * 4 + ch];
            float v = bgBytes[ch];
            float out = std::round(v + f * (c - v));
            rgbx[i * 4 + ch] = static_cast<uint8_t>(std::min(std::max(out, 0.0f), 255.0f));
        }
        rgbx[i * 4 + 3] = 255;
    }
    endPixelWrite();
}

void KeyWorker::applyBrightness(const BrightnessTable& table) {
    if (!table) return;
    beginPixelWrite();
    const size_t count = static_cast<size_t>(side * side);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &rgbx[i * 4];
        p[0] = (*table)[p[0]];
        p[1] = (*table)[p[1]];
        p[2] = (*table)[p[2]];
    }
    endPixelWrite();
}

void KeyWorker::retainOrbPixels(const BrightnessTable& table) {
    if (!orbFramesWanted) return;
    flush();
    std::vector<uint8_t> copy = rgbx;
    if (table) {
        for (size_t i = 0; i < copy.size(); i += 4) {
            copy[i] = (*table)[copy[i]];
            copy[i + 1] = (*table)[copy[i + 1]];
            copy[i + 2] = (*table)[copy[i + 2]];
        }
    }
    retainedOrbPixels = std::move(copy);
}

int64_t KeyWorker::rasterHash() const { return fnv1aMix(rgbx.data(), rgbx.size()); }

void KeyWorker::quantize(const std::vector<Quad>& buffer, uint32_t seed, const DitherPattern* pattern) {
    beginPixelWrite();
    quantizeLight(buffer.data(), side, 0, 0, side, seed, pixels(), pattern);
    endPixelWrite();
}

void KeyWorker::forget() {
    hubStillSignature.reset();
    lastDeliveredPixels.reset();
    if (auto* adapter = encoder.adapter()) adapter->resetTableCache();
    if (canvas_) canvas_->forgetShadows();
    governorHeldLevel = 0;
    sessionGovernorLevel = 0;
    sessionGovernorNeeded = 0;
    governorUID.reset();
    governorState.reset();
}

namespace {

SessionKeyTextInput textInput(const std::string& name, const PhaseText& phase, const std::optional<PhaseText>& previous,
                              float progress, const std::optional<KeyGlyph::Mark>& glyph, bool isRemote, bool isPinned,
                              const KeyWorker::TextPass& pass, std::optional<double> streamValue, double alpha) {
    SessionKeyTextInput in;
    in.name = name;
    in.phase = phase;
    in.previous = previous;
    in.mark = glyph;
    in.progress = progress;
    in.now = pass.now;
    in.streamRate = pass.streamRate;
    in.alpha = alpha;
    in.isRemote = isRemote;
    in.isPinned = isPinned;
    in.streamValue = streamValue;
    if (pass.clock) {
        in.nameLive = false;
        in.clockLive = false;
        in.nameDemoPhase = pass.clock->phaseSeconds;
        in.demoNow = pass.clock->phaseSeconds;
    }
    return in;
}

void drawWithAlpha(Canvas& canvas, double alpha, const std::function<void()>& draw) {
    canvas.save();
    if (alpha < 0.999) {
        canvas.beginTransparencyLayer();
        draw();
        canvas.endTransparencyLayer(alpha);
    } else {
        draw();
    }
    canvas.restore();
}

void drawLayer(Canvas& canvas, const SessionJob& job, bool hideCurrent, const KeyWorker::TextPass& pass,
               std::optional<double> streamValue, double alpha) {
    const FontSet& fonts = *pass.fonts;
    if (!pass.textHidden) {
        for (const OutgoingText& o : job.outgoing) {
            const PaletteSet& pal = o.pal ? *o.pal : PaletteSet::standard();
            drawWithAlpha(canvas, o.alpha, [&] {
                drawSessionKeyText(canvas,
                                   textInput(o.name, o.cur, std::nullopt, 1, o.glyph, o.isRemote, o.isPinned, pass,
                                             streamValue, alpha),
                                   fonts, pal);
            });
        }
        if (job.textAlpha > 0.001f && !hideCurrent) {
            double layerAlpha = job.textAlpha < 0.999f ? job.textAlpha : 1.0;
            drawWithAlpha(canvas, layerAlpha, [&] {
                const PaletteSet& pal = job.palette();
                if (job.textHold) {
                    double u = (pass.now - (job.holdUntil - 0.6)) / 0.6;
                    if (u < 1 && !(u > 0)) {
                        drawSessionKeyText(canvas,
                                           textInput(job.name, *job.textHold, std::nullopt, 1, job.glyph, job.isRemote,
                                                     job.isPinned, pass, streamValue, alpha),
                                           fonts, pal);
                    } else {
                        double x = std::min(std::max(u, 0.0), 1.0);
                        float progress = static_cast<float>(x * x * (3 - 2 * x));
                        drawSessionKeyText(canvas,
                                           textInput(job.name, job.cur, job.textHold, progress, job.glyph, job.isRemote,
                                                     job.isPinned, pass, streamValue, alpha),
                                           fonts, pal);
                    }
                } else {
                    drawSessionKeyText(canvas,
                                       textInput(job.name, job.cur, job.prev, job.textFade(pass.now), job.glyph,
                                                 job.isRemote, job.isPinned, pass, streamValue, alpha),
                                       fonts, pal);
                }
            });
        }
    }
    if (job.isPinned && !hideCurrent) {
        canvas.save();
        drawPinnedMark(canvas);
        canvas.restore();
    }
    if (job.cur.state == OrbState::empty) {
        canvas.fillEllipse(RectF{56.5, 56.5, 5, 5}, RGBAColor{0.13725490196078433, 0.11372549019607843, 0.09411764705882353, 1});
    }
}

}  // namespace

void KeyWorker::drawSessionTextLayer(const SessionJob& job, bool hideCurrent, const TextPass& pass,
                                     std::optional<double> streamValue, double alpha) {
    if (!canvas_ || !pass.fonts) return;
    drawLayer(*canvas_, job, hideCurrent, pass, streamValue, alpha);
}

std::vector<RectF> KeyWorker::measureSessionTextLayer(const SessionJob& job, bool hideCurrent, const TextPass& pass) {
    if (pass.textHidden || hideCurrent || !pass.fonts) return {};
    return measureKeyTextRects([&](Canvas& canvas) { drawLayer(canvas, job, hideCurrent, pass, std::nullopt, 1.0); });
}

bool KeyWorker::governorHolds(const SessionJob& job) const {
    return governorHeldLevel > 0 && job.uid == governorUID && governorState && *governorState == job.cur.state;
}

std::optional<std::vector<uint8_t>> KeyWorker::renderLevel(const SessionJob& job, uint32_t seed, const TextPass& pass,
                                                           const BrightnessTable& brightness, int64_t level,
                                                           const TextVariant& variant, int32_t q, bool ladderFloor20,
                                                           int32_t* usedQuality) {
    float f = static_cast<float>(50 - level) / 50.0f;
    if (drewCharacter) {
        dimCharacter(std::max(f, 0.55f));
    } else if (level >= 50) {
        fillVoid();
    } else {
        const LinearRGB& bg = linearKeyBackground;
        for (size_t i = 0; i < light.size(); ++i) {
            extra[i] = Quad{bg.r + (light[i].r - bg.r) * f, bg.g + (light[i].g - bg.g) * f,
                            bg.b + (light[i].b - bg.b) * f, 0};
        }
        quantize(extra, seed);
    }
    retainOrbPixels(brightness);
    drawSessionTextLayer(job, false, pass, variant.streamValue, variant.alpha);
    flush();
    applyBrightness(brightness);
    governorSteps += 1;
    auto* adapter = encoder.adapter();
    if (!adapter) return std::nullopt;
    if (ladderFloor20) {
        KeyJPEGResult r = adapter->encode(rgbx.data(), 20);
        if (usedQuality) *usedQuality = r.quality;
        return r.jpeg;
    }
    if (usedQuality) *usedQuality = q;
    return adapter->encodeAt(rgbx.data(), q);
}

void KeyWorker::noteCharacterFit(CharacterFitStep step, int32_t quality, const SessionJob& job) {
    characterFitStep = step;
    characterFitQuality = quality;
    if (loggedCharacterFitSteps.count(step)) return;
    loggedCharacterFitSteps.insert(step);
    renderLog(RenderLogLevel::info, "character key over one packet: " + std::string(toString(step)) + " at q" +
                                        std::to_string(quality) + " (" + std::string(toString(job.cur.state)) + ")");
}

std::optional<KeyWorker::QuietFit> KeyWorker::fitQuietText(const SessionJob& job, const TextPass& pass,
                                                           const BrightnessTable& brightness, int32_t q) {
    if (pass.textHidden || !canvas_) return std::nullopt;
    auto variants = textVariants(job);
    auto* adapter = encoder.adapter();
    for (const TextVariant& v : variants) {
        if (drewCharacter) {
            beginPixelWrite();
            rgbx = characterPixels;
            endPixelWrite();
        } else {
            fillVoid();
        }
        retainOrbPixels(brightness);
        drawSessionTextLayer(job, false, pass, v.streamValue, v.alpha);
        flush();
        applyBrightness(brightness);
        governorSteps += 1;
        if (!adapter) return std::nullopt;
        auto jpeg = adapter->encodeAt(rgbx.data(), q);
        if (!jpeg) return std::nullopt;
        if (fits(jpeg)) return QuietFit{std::move(*jpeg), q, rasterHash()};
    }
    return std::nullopt;
}

std::optional<std::pair<std::vector<uint8_t>, int32_t>> KeyWorker::fitSessionKey(
    const SessionJob& job, uint32_t seed, const TextPass& pass, const BrightnessTable& brightness, int32_t q,
    std::optional<std::pair<std::vector<uint8_t>, int32_t>> previous) {
    if (!canvas_) return std::nullopt;
    if (!(job.uid == governorUID && governorState && *governorState == job.cur.state)) {
        governorUID = job.uid;
        governorState = job.cur.state;
        governorHeldLevel = 0;
        loggedCharacterFitSteps.clear();
    }
    if (drewCharacter) {
        if (auto fitted = fitCharacterKey(job, pass, brightness, q, previous)) return fitted;
    }
    if (governorHeldLevel < 1) return fitFirstLevel(job, seed, pass, brightness, q, std::move(previous));
    return fitAroundHeldLevel(job, seed, pass, brightness, q);
}

KeyWorker::Fitted KeyWorker::fitCharacterKey(const SessionJob& job, const TextPass& pass,
                                             const BrightnessTable& brightness, int32_t q, Fitted previous) {
    const TextVariant full{};
    auto* adapter = encoder.adapter();
    governorHeldLevel = sessionGovernorLevel = sessionGovernorNeeded = 0;
    if (previous) {
        characterFitStep = CharacterFitStep::untrimmed;
        characterFitQuality = previous->second;
        return previous;
    }
    if (adapter && q - 4 >= 40) {
        for (int32_t qq = q - 4; qq >= 40; qq -= 4) {
            auto jpeg = adapter->encodeAt(rgbx.data(), qq);
            if (!jpeg) break;
            if (fits(jpeg)) {
                noteCharacterFit(CharacterFitStep::quality, qq, job);
                return std::pair{std::move(*jpeg), qq};
            }
            if (qq < 44) break;
        }
    }
    if (auto quiet = fitQuietText(job, pass, brightness, 40)) {
        noteCharacterFit(CharacterFitStep::quietText, quiet->quality, job);
        return std::pair{std::move(quiet->jpeg), quiet->quality};
    }
    for (float z = 0.95f; z > 0.549f; z -= 0.05f) {
        dimCharacter(std::max(z, 0.55f));
        retainOrbPixels(brightness);
        drawSessionTextLayer(job, false, pass, full.streamValue, full.alpha);
        flush();
        applyBrightness(brightness);
        governorSteps += 1;
        if (!adapter) break;
        auto jpeg = adapter->encodeAt(rgbx.data(), 40);
        if (fits(jpeg)) {
            sessionGovernorLevel = static_cast<int64_t>(std::round((1.0f - z) * 50.0f));
            noteCharacterFit(CharacterFitStep::dimmed, 40, job);
            return std::pair{std::move(*jpeg), 40};
        }
    }
    auto variants = textVariants(job);
    TextVariant lastVariant = variants.empty() ? full : variants.back();
    dimCharacter(0.55f);
    retainOrbPixels(brightness);
    drawSessionTextLayer(job, false, pass, lastVariant.streamValue, lastVariant.alpha);
    flush();
    applyBrightness(brightness);
    governorSteps += 1;
    if (adapter) {
        KeyJPEGResult r = adapter->encode(rgbx.data(), 20);
        if (fits(r.jpeg)) {
            sessionGovernorLevel = 23;
            noteCharacterFit(CharacterFitStep::lastResort, r.quality, job);
            return std::pair{std::move(*r.jpeg), r.quality};
        }
    }
    governorHeldLevel = 0;
    return std::nullopt;
}

KeyWorker::Fitted KeyWorker::fitFirstLevel(const SessionJob& job, uint32_t seed, const TextPass& pass,
                                           const BrightnessTable& brightness, int32_t q, Fitted previous) {
    const TextVariant full{};
    if (previous) {
        sessionGovernorLevel = sessionGovernorNeeded = 0;
        return previous;
    }
    for (int64_t n = 1; n <= 50; ++n) {
        auto jpeg = renderLevel(job, seed, pass, brightness, n, full, q, false, nullptr);
        if (fits(jpeg)) {
            governorHeldLevel = n;
            governorChangedT = governorLowerFailedT = pass.now;
            sessionGovernorLevel = sessionGovernorNeeded = n;
            return std::pair{std::move(*jpeg), q};
        }
    }
    sessionGovernorLevel = 0;
    sessionGovernorNeeded = 51;
    if (auto quiet = fitQuietText(job, pass, brightness, q)) return std::pair{std::move(quiet->jpeg), quiet->quality};
    return std::nullopt;
}

KeyWorker::Fitted KeyWorker::fitAroundHeldLevel(const SessionJob& job, uint32_t seed, const TextPass& pass,
                                                const BrightnessTable& brightness, int32_t q) {
    const TextVariant full{};
    const double now = pass.now;
    const int64_t H = governorHeldLevel;
    bool lowerPossible = false;
    {
        auto jpeg = renderLevel(job, seed, pass, brightness, H - 1, full, q, false, nullptr);
        if (fits(jpeg)) {
            if (now - governorLowerFailedT >= 2.0 && now - governorChangedT >= 0.25) {
                governorHeldLevel = H - 1;
                governorChangedT = governorLowerFailedT = now;
                sessionGovernorLevel = sessionGovernorNeeded = H - 1;
                return std::pair{std::move(*jpeg), q};
            }
            lowerPossible = true;
        } else {
            governorLowerFailedT = now;
        }
    }
    {
        auto jpeg = renderLevel(job, seed, pass, brightness, H, full, q, false, nullptr);
        if (fits(jpeg)) {
            sessionGovernorLevel = H;
            sessionGovernorNeeded = lowerPossible ? H - 1 : H;
            return std::pair{std::move(*jpeg), q};
        }
    }
    for (int64_t n = H + 1; n <= 50; ++n) {
        auto jpeg = renderLevel(job, seed, pass, brightness, n, full, q, false, nullptr);
        if (fits(jpeg)) {
            governorHeldLevel = n;
            governorChangedT = governorLowerFailedT = now;
            sessionGovernorLevel = sessionGovernorNeeded = n;
            return std::pair{std::move(*jpeg), q};
        }
    }
    sessionGovernorLevel = H;
    sessionGovernorNeeded = 51;
    if (auto quiet = fitQuietText(job, pass, brightness, q)) return std::pair{std::move(quiet->jpeg), quiet->quality};
    return std::nullopt;
}

std::optional<std::pair<std::vector<uint8_t>, int32_t>> KeyWorker::fitFocusKey(const FocusJob& job, uint32_t seed,
                                                                               const TextPass& pass, const Quad* panel,
                                                                               const BrightnessTable& brightness,
                                                                               int32_t q,
                                                                               std::optional<double> frozenAt) {
    if (!canvas_ || !panel) return std::nullopt;
    const int64_t row = job.index / 3, column = job.index % 3;
    const int64_t panelSide = FieldGrid::panelSide * scale;
    const LinearRGB& bg = linearKeyBackground;
    auto* adapter = encoder.adapter();
    for (int64_t n = 1; n <= 50; ++n) {
        float f = static_cast<float>(50 - n) / 50.0f;
        for (int64_t i = 0; i < side; ++i) {
            const Quad* src = panel + (row * KeypadGeometry::pitch * scale + i) * panelSide + column * KeypadGeometry::pitch * scale;
            for (int64_t j = 0; j < side; ++j) {
                const Quad& P = src[j];
                extra[i * side + j] = Quad{bg.r + (P.r - bg.r) * f, bg.g + (P.g - bg.g) * f, bg.b + (P.b - bg.b) * f, 0};
            }
        }
        quantize(extra, seed);
        std::optional<double> washAlpha;
        if (std::holds_alternative<FocusTileText::ApproveAllow>(job.tile.value)) washAlpha = 0.16;
        if (auto wash = job.tile.approveWash(); wash && std::holds_alternative<FocusTileText::QuestionSend>(job.tile.value))
            washAlpha = *wash == FocusTileText::Wash::strong ? 0.16 : 0.03;
        if (washAlpha) {
            canvas_->save();
            canvas_->fillRect(RectF{0, 0, FieldGrid::keySide, FieldGrid::keySide},
                              RGBAColor{0.1803921568627451, 0.7215686274509804, 0.3607843137254902, *washAlpha});
            canvas_->restore();
        }
        if (!pass.textHidden && pass.fonts) {
            canvas_->save();
            drawFocusTileText(job.tile, *canvas_, *pass.fonts, job.session.palette(), frozenAt, pass.now, 1.0);
            canvas_->restore();
        }
        flush();
        applyBrightness(brightness);
        governorSteps += 1;
        if (!adapter) return std::nullopt;
        auto jpeg = adapter->encodeAt(rgbx.data(), q);
        if (!jpeg) return std::nullopt;
        if (fits(jpeg)) return std::pair{std::move(*jpeg), q};
    }
    return std::nullopt;
}

}  // namespace vazadar
