#include "VazadarRender/Orb/OrbLight.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Drawing/ToolMotion.hpp"

namespace vazadar {

namespace {

constexpr float twoPi = 6.283185f;

float S(float x) { return x * x * (3.0f - 2.0f * x); }
float clamp01(float x) { return std::min(std::max(x, 0.0f), 1.0f); }
float fract(float x) { return x - std::floor(x); }
float Q(float x) { return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f); }
float C(float p) { return S(0.5f - 0.5f * std::cos(twoPi * p)); }
float flash(float a) { return a < 0 ? 0.0f : S(clamp01(a / 0.1f)) * std::exp(a / -0.4f); }
float envelope(float x) { return (x > 0 && x < 1) ? S(clamp01(x / 0.18f)) * std::pow(1.0f - x, 1.4f) : 0.0f; }
float easeOut(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
float heart(float x) {
    return x < 0 ? std::exp(x * x / -0.0008f) : std::exp(x / -0.14f) * (1.0f - std::exp(x / -0.01f));
}

uint32_t orbHash(uint32_t v) {
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    return (v & 0xFFFFFFu) ^ (v >> 15);
}

int32_t floorToInt(float v) {
    float f = std::floor(v);
    if (!(f > -2147483648.0f)) return INT32_MIN;
    if (!(f < 2147483647.0f)) return INT32_MAX;
    return static_cast<int32_t>(f);
}

}  // namespace

FP FP::panelMapped(bool resting) const { return SessionOrbLook::banded(*this, resting); }

void hashInto(Hasher& h, const FP& p) {
    h.combineAll(p.cx, p.cy, p.cs, p.ci, p.hs, p.hi, p.floor, p.rr, p.rw, p.ri, p.r2r, p.r2w, p.r2i, p.l1x, p.l1y,
                 p.l1s, p.l1i, p.l2x, p.l2y, p.l2s, p.l2i, p.ripple, p.grain, p.grainRate);
}

namespace SessionOrbLook {

NoisePair orbNoise(float x, float y, uint32_t saltA, uint32_t saltB, int period) {
    int32_t i = floorToInt(x), j = floorToInt(y);
    int64_t i0 = i, i1 = int64_t(i) + 1;
    if (period > 0) {
        i0 = ((i0 % period) + period) % period;
        i1 = ((i1 % period) + period) % period;
    }
    auto key = [](int64_t ii, int64_t jj) {
        return (uint32_t(ii) * 0x8DA6B343u) ^ (uint32_t(jj) * 0xD8163841u);
    };
    auto value = [&](int64_t ii, int64_t jj, uint32_t salt) {
        return 2.0f * static_cast<float>(orbHash(key(ii, jj) ^ salt)) / 16777215.0f - 1.0f;
    };
    float fx = Q(fract(x)), fy = Q(fract(y));
    auto channel = [&](uint32_t salt) {
        float a = value(i0, j, salt), b = value(i1, j, salt);
        float c = value(i0, int64_t(j) + 1, salt), d = value(i1, int64_t(j) + 1, salt);
        float top = a + fx * (b - a);
        float bottom = c + fx * (d - c);
        return top + fy * (bottom - top);
    };
    return {channel(saltA), channel(saltB)};
}

namespace {

void offlineLight(FP& p) {
    p.rr = 0.13f;
    p.rw = 0.032f;
    p.ri = 0.55f;
}

void idleLight(FP& p, const std::optional<DemoLoopClock>& demo, float T, float s) {
    const bool d = demo.has_value();
    float w = 0.9f + 0.1f * C(T / 6.0f + 0.13f * s);
    p.ci = 0.62f * w;
    p.hi = 0.18f * w;
    p.cs = 0.1f;
    p.hs = 0.3f;
    float x = d ? s + static_cast<float>(demo->phaseSeconds) * 3.0f / 60.0f : 0.05f * T + s;
    NoisePair n = orbNoise(x, s, 0xCB1AB31Fu, 0, d ? 3 : 0);
    p.cx = 0.5f + 0.015f * ((n.b + (n.a - n.b) * 0.16308002f) * 0.5f) / 0.75f;
}

void startingLight(FP& p, float T, float s, float age) {
    float g = S(clamp01(age / 1.4f));
    float o = (age - 0.4f) / 1.6f;
    float k = o <= 0 ? 1.0f : 1.0f - std::min(o, 1.0f);
    float w = 0.92f + 0.08f * C(s + 0.5f * T);
    p.cs = 0.08f + 0.05f * g;
    p.ci = 0.85f * g * w;
    p.hi = 0.3f * g;
    p.hs = 0.34f;
    p.rr = 0.12f + 0.5f * (1.0f - k * k);
    p.rw = 0.05f + 0.03f * o;
    p.ri = 0.45f * envelope(o);
}

void thinkingLight(FP& p, bool d, float T, float s) {
    float P = d ? 3.1578948f : 3.2f;
    p.ci = 0.95f * (0.88f + 0.12f * C(T / P + 0.07f * s));
    p.hi = 0.3f;
    float t1 = s + twoPi * T / (d ? 5.4545455f : 5.3f);
    float k = 0.15f + 0.03f * std::sin(s + twoPi * T / (d ? 12.0f : 11.0f));
    p.l1x = 0.5f + k * std::cos(t1);
    p.l1y = 0.84f + 0.6f * k * std::sin(t1);
    p.l1i = 0.3f;
    float t2 = 1.7f * s + 2.1f - twoPi * T / (d ? 7.5f : 7.9f);
    p.l2x = 0.5f + 0.17f * std::cos(t2);
    p.l2y = 0.84f + 0.102000006f * std::sin(t2);
    p.l2s = 0.11f;
    p.l2i = 0.26f;
    p.hs = 0.36f;
    p.grain = 0.1f;
    p.grainRate = d ? 0.21666667f : 0.22f;
}

void toolLight(FP& p, std::optional<ToolKind> tool, const std::optional<DemoLoopClock>& demo, float time, float seed) {
    const bool d = demo.has_value();
    ToolMotionSample m = toolMotion(tool, static_cast<double>(time), d ? demo->phaseSeconds : 0.0, !d, seed);
    p.l1x = 0.5f + 0.36f * m.primaryX;
    p.l1y = 0.84f + 0.11f * m.primaryY;
    p.l1s = 0.052f;
    p.l1i = 0.95f * m.primaryIntensity;
    p.l2x = 0.5f + 0.36f * m.secondaryX;
    p.l2y = 0.84f + 0.11f * m.secondaryY;
    p.l2s = 0.0624f;
    p.l2i = 0.57f * m.secondaryIntensity;
    p.ci = 0.64f * (1.0f + 0.2f * m.flash - m.dip);
    p.hi = 0.22f * (1.0f + 0.12f * m.flash);
    p.cs = 0.095f;
    p.hs = 0.32f;
}

void streamingLight(FP& p) {
    p.cs = 0.13f;
    p.ci = 0.9f;
    p.hs = 0.37f;
    p.hi = 0.36f;
    p.ripple = 0.2f;
    p.grain = 0.05f;
    p.grainRate = 0.15f;
}

void permissionLight(FP& p, bool d, float T, float age) {
    float p0 = T / (d ? 1.5789474f : 1.6f);
    float u = C(p0);
    float st = S(clamp01((age - 30.0f) / 30.0f));
    float sr = S(clamp01((age - 120.0f) / 60.0f));
    float f = flash(age);
    p.cs = 0.14f + 0.02f * u;
    p.floor = 0.1f * st + 0.06f * sr;
    p.ci = (0.72f + 0.45f * u) * (1.0f + 0.12f * sr) * (1.0f + 0.35f * f);
    p.hi = (0.26f + 0.12f * st) * (1.0f + 0.3f * f);
    p.hs = 0.33f + 0.05f * sr;
    float q = fract(p0 + 0.5f);
    p.rr = 0.16f + 0.5f * easeOut(q);
    p.rw = 0.075f + 0.03f * q;
    p.ri = envelope(q) * (0.5f + 0.25f * st);
    float pp = fract(p0);
    p.r2r = 0.16f + 0.5f * easeOut(pp);
    p.r2w = 0.075f + 0.03f * pp;
    p.r2i = 0.4f * sr * envelope(pp);
}

void questionLight(FP& p, float T, float age) {
    float x = fract(0.5f * T);
    float h = heart(x) + 0.65f * heart(x - 0.24f);
    float st = S(clamp01((age - 30.0f) / 30.0f));
    float sr = S(clamp01((age - 120.0f) / 60.0f));
    float f = flash(age);
    p.cs = 0.115f + 0.045f * h;
    p.floor = 0.08f + 0.1f * st + 0.08f * sr;
    p.ci = (0.5f + 0.6f * h * (1.0f + 0.2f * st)) * (1.0f + 0.35f * f);
    p.hi = (0.24f + 0.1f * h + 0.12f * st) * (1.0f + 0.3f * f);
    p.hs = 0.34f;
    p.rr = 0.14f + 0.45f * easeOut(x);
    p.rw = 0.05f + 0.03f * x;
    p.ri = 0.35f * sr * envelope(x);
}

void doneLight(FP& p, bool d, float T, float s, float age) {
    float ph;
    if (d) {
        ph = fract((3.0f * s + T) / 7.5f);
        p.grainRate = 0.033333335f;
    } else {
        ph = fract((T + 3.0f * s) * 0.125f);
        p.grainRate = 0.04f;
    }
    float A = ph / 0.32f, b = std::min(A, 1.0f);
    p.rr = 0.12f + 0.45f * (1.0f - (1.0f - b) * (1.0f - b));
    p.rw = 0.06f + 0.04f * b;
    p.ri = 0.22f * envelope(A);
    float v = age < 0 ? 1.0f : 1.0f + 0.3f * flash(age);
    p.ci = 0.82f * v;
    p.hi = 0.3f * v;
    p.cs = 0.13f;
    p.hs = 0.38f;
    p.grain = 0.03f;
}

void errorLight(FP& p, const std::optional<DemoLoopClock>& demo, float T, float s, float age) {
    const bool d = demo.has_value();
    float x1 = d ? static_cast<float>(demo->phaseSeconds) * 78.0f / 60.0f : 1.3f * T;
    NoisePair n = orbNoise(x1, s, 0x6150195Du, 0x2C6ACC7Cu, d ? 78 : 0);
    float B = n.a + (n.b - n.a) * 0.008559977f;
    float x2 = d ? static_cast<float>(demo->phaseSeconds) * 27.0f / 60.0f : 0.45f * T;
    NoisePair g = orbNoise(x2, s + 7.0f, 0x9635663Eu, 0xCB1AB31Fu, d ? 27 : 0);
    float c = S(clamp01((g.b + (g.a - g.b) * 0.16307993f - 0.55f) * 4.0f));
    float dd = 0.88f + 0.12f * B;
    float f = flash(age);
    p.ci = 0.9f * dd * (1.0f - 0.25f * c) * (1.0f + 0.35f * f);
    p.hi = 0.28f * dd * (1.0f + 0.3f * f);
    p.cs = 0.12f;
    p.floor = 0.18f;
    p.hs = 0.34f;
    p.grain = 0.06f;
    p.grainRate = 0.5f;
}

void compactingLight(FP& p, float T, float s) {
    float u = fract(0.1f * s + T / 2.4f);
    p.rr = 0.52f - 0.42f * u * u;
    p.rw = 0.06f - 0.02f * u;
    p.ri = 0.45f * S(clamp01(u / 0.12f)) * (1.0f - S(clamp01((u - 0.8f) / 0.19999999f)));
    float g1 = (u - 0.97f) / 0.07f, g2 = (u + 0.03f) / 0.07f;
    p.ci = 0.6f + 0.35f * (std::exp(-0.5f * g1 * g1) + std::exp(-0.5f * g2 * g2));
    p.hi = 0.26f;
    p.hs = 0.36f - 0.08f * u;
    p.cs = 0.11f;
}

}  // namespace

FP rawLight(OrbState state, std::optional<ToolKind> tool, const std::optional<DemoLoopClock>& demo, float time,
            float seed, float age) {
    FP p;
    const bool d = demo.has_value();
    const float T = d ? static_cast<float>(demo->phaseSeconds) : time;
    const float s = seed;
    switch (state) {
    case OrbState::empty: break;
    case OrbState::offline: offlineLight(p); break;
    case OrbState::idle: idleLight(p, demo, T, s); break;
    case OrbState::starting: startingLight(p, T, s, age); break;
    case OrbState::thinking: thinkingLight(p, d, T, s); break;
    case OrbState::tool: toolLight(p, tool, demo, time, seed); break;
    case OrbState::streaming: streamingLight(p); break;
    case OrbState::permission: permissionLight(p, d, T, age); break;
    case OrbState::question: questionLight(p, T, age); break;
    case OrbState::done: doneLight(p, d, T, s, age); break;
    case OrbState::error: errorLight(p, demo, T, s, age); break;
    case OrbState::compacting: compactingLight(p, T, s); break;
    }
    return p;
}

FP light(OrbState state, std::optional<ToolKind> tool, const std::optional<DemoLoopClock>& demo, float time, float seed,
         float age) {
    return enlarged(rawLight(state, tool, demo, time, seed, age));
}

FP enlarged(const FP& in) {
    FP p = in;
    p.cs = (in.cs * 1.1f) * 1.18f;
    p.ci = in.ci * 0.84745765f;
    p.l1x = (in.l1x - in.cx) * 1.1f + in.cx;
    p.l1y = (in.l1y - in.cy) * 1.1f + in.cy;
    p.l2x = (in.l2x - in.cx) * 1.1f + in.cx;
    p.l2y = (in.l2y - in.cy) * 1.1f + in.cy;
    p.l1s = in.l1s * 1.1f * 1.18f;
    p.l2s = in.l2s * 1.1f * 1.18f;
    p.l1i = in.l1i * 0.84745765f;
    p.l2i = in.l2i * 0.84745765f;
    return p;
}

FP banded(const FP& in, bool resting) {
    FP p = in;
    auto mx = [](float x) { return (x - 0.5f) * 2.2f + 0.5f; };
    auto my = [](float y) { return y * 0.2718894f + 0.7281106f; };
    p.cx = mx(in.cx);
    p.cy = my(in.cy);
    p.l1x = mx(in.l1x);
    p.l1y = my(in.l1y);
    p.l2x = mx(in.l2x);
    p.l2y = my(in.l2y);
    p.cs = in.cs * (resting ? 0.78f : 0.6f);
    p.ci = resting ? in.ci * 0.72f : in.ci;
    p.hs = in.hs * 0.6f;
    p.l1s = in.l1s * 0.6f;
    p.l2s = in.l2s * 0.6f;
    p.rr = in.rr * 0.8f;
    p.rw = in.rw * 0.8f;
    p.r2r = in.r2r * 0.8f;
    p.r2w = in.r2w * 0.8f;
    return p;
}

FP mix(const FP& a, const FP& b, bool gateGrain, float t) {
    auto lerp = [t](float x, float y) { return x + t * (y - x); };
    FP p;
    p.cx = lerp(a.cx, b.cx);
    p.cy = lerp(a.cy, b.cy);
    p.cs = lerp(a.cs, b.cs);
    p.ci = lerp(a.ci, b.ci);
    p.hs = lerp(a.hs, b.hs);
    p.hi = lerp(a.hi, b.hi);
    p.floor = lerp(a.floor, b.floor);
    p.rw = lerp(a.rw, b.rw);
    p.ri = lerp(a.ri, b.ri);
    p.r2w = lerp(a.r2w, b.r2w);
    p.r2i = lerp(a.r2i, b.r2i);
    p.l1x = lerp(a.l1x, b.l1x);
    p.l1y = lerp(a.l1y, b.l1y);
    p.l1s = lerp(a.l1s, b.l1s);
    p.l1i = lerp(a.l1i, b.l1i);
    p.l2x = lerp(a.l2x, b.l2x);
    p.l2y = lerp(a.l2y, b.l2y);
    p.l2s = lerp(a.l2s, b.l2s);
    p.l2i = lerp(a.l2i, b.l2i);
    p.ripple = lerp(a.ripple, b.ripple);
    p.grain = lerp(a.grain, b.grain);
    if (a.ri > 0 && b.ri > 0) p.rr = lerp(a.rr, b.rr);
    else p.rr = b.ri > 0 ? b.rr : a.rr;
    if (a.r2i > 0 && b.r2i > 0) p.r2r = lerp(a.r2r, b.r2r);
    else p.r2r = b.r2i > 0 ? b.r2r : a.r2r;
    if (gateGrain && (a.grain == 0 || b.grain == 0)) p.grainRate = b.grain > 0 ? b.grainRate : a.grainRate;
    else p.grainRate = lerp(a.grainRate, b.grainRate);
    return p;
}

float pulse(OrbState state, const std::optional<DemoLoopClock>& demo, float time, float seed) {
    const bool d = demo.has_value();
    const float T = d ? static_cast<float>(demo->phaseSeconds) : time;
    const float s = seed;
    auto W = [](float p, float amp, float base) { return base + amp * C(p); };
    switch (state) {
    case OrbState::empty: return 0;
    case OrbState::offline: return 0.3f;
    case OrbState::idle: return W(T / 6.0f + 0.13f * s, 0.05f, 0.5f);
    case OrbState::starting: return W(0.5f * T + s, 0.1f, 0.75f);
    case OrbState::thinking: return W(T / (d ? 3.1578948f : 3.2f) + 0.07f * s, 0.14f, 0.8f);
    case OrbState::tool: return 0.84f + 0.16f * (0.5f + 0.5f * std::sin(s + twoPi * T / 2.4f));
    case OrbState::streaming: {
        float x = d ? static_cast<float>(demo->phaseSeconds) * 66.0f / 60.0f : 1.1f * T;
        NoisePair n = orbNoise(x, s, 0, 0, d ? 66 : 0);
        return 0.95f + 0.06f * (0.5f * n.a / 0.75f);
    }
    case OrbState::permission: return W(T / (d ? 1.5789474f : 1.6f), 0.55f, 0.55f);
    case OrbState::question: {
        float x = fract(0.5f * T);
        return 0.55f + 0.5f * (heart(x) + 0.65f * heart(x - 0.24f));
    }
    case OrbState::done: return 0.92f;
    case OrbState::error: {
        float x1 = d ? static_cast<float>(demo->phaseSeconds) * 78.0f / 60.0f : 1.3f * T;
        NoisePair n = orbNoise(x1, s, 0x6150195Du, 0x2C6ACC7Cu, d ? 78 : 0);
        float B = n.a + (n.b - n.a) * 0.008559977f;
        return 0.8f * (0.88f + 0.12f * B);
    }
    case OrbState::compacting: return 0.6f + 0.3f * std::sin(fract(T / 2.4f) * 3.1415925f);
    }
    return 0;
}

}  // namespace SessionOrbLook

float pipBrightness(OrbState state, const std::optional<DemoLoopClock>& clock, float time, float seed) {
    if (state == OrbState::empty) return 0;
    return SessionOrbLook::pulse(state, clock, time, seed);
}

}  // namespace vazadar
