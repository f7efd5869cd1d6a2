#include "VazadarRender/Tiles/PhoneFrameResolution.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Character/CharacterRenderer.hpp"

namespace vazadar {

namespace {

const Ramp& rampOf(const PaletteSet& palette, OrbState state, bool preferStopped) {
    if (preferStopped) {
        if (const Ramp* stopped = palette.stoppedRamp(state)) return *stopped;
    }
    return palette.ramp(state);
}

bool near(float a, float b) { return std::fabs(a - b) < 0.015f; }

bool nearFirst(const PhoneOrbSubsample& s, const PhoneOrbSubsample& f) {
    return s.du == 0 && s.dv == 0 && !s.prevRamp && s.ripple <= 0.001f && near(s.cx, f.cx) && near(s.cy, f.cy) &&
           near(s.cs, f.cs) && near(s.ci, f.ci) && near(s.l1x, f.l1x) && near(s.l1y, f.l1y) && near(s.l2x, f.l2x) &&
           near(s.l2y, f.l2y) && near(s.rr, f.rr) && near(s.ri, f.ri) && near(s.r2r, f.r2r) && near(s.r2i, f.r2i);
}

// Frames at 30 a second, kept in the 32-bit range: a frame time counted from the reference date
// would not fit, so it wraps; a time that is not finite gives frame 0.
int32_t frameNumber(double at, const std::optional<DemoLoopClock>& clock) {
    double seconds = clock ? clock->phaseSeconds : at;
    if (!std::isfinite(seconds)) return 0;
    double frames = std::floor(seconds * 30);
    double wrapped = std::fmod(frames, 2147483648.0);
    if (wrapped < 0) wrapped += 2147483648.0;
    return static_cast<int32_t>(wrapped);
}

}  // namespace

std::optional<std::pair<int32_t, int32_t>> grainLattice(OrbState state) {
    switch (state) {
        case OrbState::thinking: return std::pair{13, 21};
        case OrbState::streaming: return std::pair{9, 14};
        case OrbState::done: return std::pair{2, 4};
        case OrbState::error: return std::pair{30, 48};
        default: return std::nullopt;
    }
}

std::pair<int32_t, int32_t> grainLatticeForRate(float r) {
    auto within = [&](float v) { return std::fabs(r - v) <= 0.01f; };
    if (within(0.21666667f) || within(0.22f)) return {13, 21};
    if (within(0.15f)) return {9, 14};
    if (within(0.033333335f) || within(0.04f)) return {2, 4};
    if (within(0.5f)) return {30, 48};
    auto cycles = [](double v) {
        if (!std::isfinite(v)) return int32_t{1};
        return static_cast<int32_t>(std::clamp(std::round(v), 1.0, 1.0e6));
    };
    return {cycles(double(r) * 60), cycles(double(r) * 1.6 * 60)};
}

PhoneOrbSubsample phoneOrbSubsample(const FieldSample& sample, float du, float dv, float weight) {
    const FP& p = sample.p;
    PhoneOrbSubsample s;
    s.cx = p.cx, s.cy = p.cy, s.cs = p.cs, s.ci = p.ci, s.hs = p.hs, s.hi = p.hi, s.floor = p.floor;
    s.rr = p.rr, s.rw = p.rw, s.ri = p.ri, s.r2r = p.r2r, s.r2w = p.r2w, s.r2i = p.r2i;
    s.l1x = p.l1x, s.l1y = p.l1y, s.l1s = p.l1s, s.l1i = p.l1i, s.l2x = p.l2x, s.l2y = p.l2y, s.l2s = p.l2s,
    s.l2i = p.l2i;
    s.ripple = p.ripple, s.grain = p.grain, s.grainRate = p.grainRate;
    s.t = sample.t;
    s.k = sample.k;
    s.du = du;
    s.dv = dv;
    s.weight = weight;
    const PaletteSet& palette = sample.pal ? *sample.pal : PaletteSet::standard();
    s.curRamp = rampOf(palette, sample.cur, true).phoneOrbRamp();
    if (sample.prev) s.prevRamp = rampOf(palette, *sample.prev, isResting(sample.cur)).phoneOrbRamp();
    s.isDemo = sample.clock.has_value();
    s.demoPhaseSeconds = sample.clock ? static_cast<float>(sample.clock->phaseSeconds) : 0.0f;
    if (sample.clock && p.grain > 0.001f) {
        auto current = grainLattice(sample.cur);
        auto previous = sample.prev ? grainLattice(*sample.prev) : std::nullopt;
        std::pair<int32_t, int32_t> a;
        if (current && previous && *previous != *current && sample.k < 1) {
            a = *previous;
            s.grainWeightA = 1 - sample.k;
            s.grainN1B = current->first;
            s.grainN2B = current->second;
            s.grainWeightB = sample.k;
        } else {
            a = current ? *current : previous ? *previous : grainLatticeForRate(p.grainRate);
        }
        s.grainN1A = a.first;
        s.grainN2A = a.second;
    }
    return s;
}

void collapseSubsamples(std::vector<PhoneOrbSubsample>& subsamples) {
    if (subsamples.size() < 2) return;
    const PhoneOrbSubsample& first = subsamples.front();
    if (std::all_of(subsamples.begin(), subsamples.end(), [&](const auto& s) { return s == first; })) {
        subsamples.resize(1);
        return;
    }
    if (std::all_of(subsamples.begin(), subsamples.end(), [&](const auto& s) { return nearFirst(s, first); })) {
        PhoneOrbSubsample middle = subsamples[subsamples.size() / 2];
        subsamples.assign(1, std::move(middle));
    }
}

PhoneFrameResolution resolvePhoneFrame(FrostedKeypadRenderer& renderer, const PadLayout& layout, double at,
                                       const std::optional<DemoLoopClock>& clock, bool renderSpecialKeys) {
    PhoneFrameResolution out;
    const double time = std::isfinite(at) ? at : 0.0;
    std::vector<KeyJob> jobs = renderer.renderKeys(layout, clock, time);
    if (jobs.empty()) return out;
    out.slots.assign(jobs.size(), PhoneOrbSlot{});
    const Appearance appearance = renderer.appearance();
    const int32_t frame = frameNumber(time, clock);
    const float brightness =
        std::isfinite(appearance.brightness) ? static_cast<float>(std::clamp(appearance.brightness, 0.0, 1.0)) : 1.0f;
    bool wantsImages = false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const KeyJob& job = jobs[i];
        if (job.as<NoticeJob>() || job.as<TopicJob>()) {
            out.slots[i].value = PhoneOrbSlot::Special{};
            wantsImages = true;
            continue;
        }
        const SessionJob* session = job.as<SessionJob>();
        if (!session) continue;
        KeypadTheme theme = appearance.keypadThemeFor(session->agent);
        if (theme != KeypadTheme::frosted && session->cur.state != OrbState::empty &&
            CharacterRenderer::shared().hasCharacter(toString(theme))) {
            out.slots[i].value = PhoneOrbSlot::Character{};
            continue;
        }
        std::vector<KeyLight> lights;
        if (session->resident && (session->cur.state != OrbState::empty || session->prev)) {
            KeyLight own;
            own.samples = session->fieldSamples(time);
            own.seed = session->seed;
            lights.push_back(std::move(own));
        }
        for (const auto& t : session->travellers) lights.push_back(t);
        if (lights.empty()) {
            out.slots[i].value = PhoneOrbSlot::Empty{};
            continue;
        }
        PhoneOrbSlot::Orb orb;
        for (size_t li = 0; li < lights.size(); ++li) {
            const KeyLight& light = lights[li];
            PhoneOrbLight pl;
            pl.seed = light.seed;
            pl.tail = light.tail;
            pl.isResident = li == 0 && light.du.empty() && light.dv.empty() && light.w.empty();
            for (size_t si = 0; si < light.samples.size(); ++si) {
                float du = si < light.du.size() ? light.du[si] : 0.0f;
                float dv = si < light.dv.size() ? light.dv[si] : 0.0f;
                float w = si < light.w.size() ? light.w[si] : 1.0f;
                pl.subsamples.push_back(phoneOrbSubsample(light.samples[si], du, dv, w));
            }
            collapseSubsamples(pl.subsamples);
            orb.lights.push_back(std::move(pl));
        }
        orb.isStatic = session->isStatic();
        orb.frame = orb.isStatic ? 0 : frame;
        orb.brightness = brightness;
        out.slots[i].value = std::move(orb);
    }
    if (renderSpecialKeys && wantsImages) {
        for (auto& image : renderer.exportKeys(layout, 1, clock, time)) {
            if (image.index < 0 || static_cast<size_t>(image.index) >= out.slots.size()) continue;
            if (!out.slots[static_cast<size_t>(image.index)].as<PhoneOrbSlot::Special>()) continue;
            for (size_t b = 3; b < image.rgba.size(); b += 4) image.rgba[b] = 255;
            out.specialKeys[image.index] = std::move(image);
        }
    }
    return out;
}

}  // namespace vazadar
