#include "VazadarRender/Drawing/ToolMotion.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

namespace {

constexpr uint32_t A = 0xD8163841u, B = 0x8842A8C3u, C = 0xB02C7082u;
constexpr uint32_t seriesStep = 0xD8163841u;

uint32_t hash32(uint32_t x) {
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    return x;
}

double unit(uint32_t x) { return static_cast<double>((x >> 15) ^ (x & 0xFFFFFFu)) / 16777215.0; }

uint32_t seedNumber(float seed) {
    double value = 977.0 * static_cast<double>(seed);
    return static_cast<uint32_t>(saturatingIntegerCast<int64_t>(std::clamp(std::isnan(value) ? 0.0 : value, -2.0e9, 2.0e9)));
}

uint32_t cycleKey(uint32_t S, int64_t k) {
    return (S * 0xCB1AB31Fu) ^ (static_cast<uint32_t>(static_cast<uint64_t>(k)) * 0x8DA6B343u);
}

double clamp01(double x) { return std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0); }
double ss(double x) {
    double c = clamp01(x);
    return c * c * (3 - 2 * c);
}
double window(double a, double b) { return ss(a) * (1 - ss(b)); }
double pulse(double v, double d = 0.22) {
    if (v < 0) return 0;
    return ss(v / 0.06) * std::exp(-v / d);
}

int kindIndex(std::optional<ToolKind> kind) { return static_cast<int>(kind.value_or(ToolKind::other)); }

constexpr double liveCycles[8] = {2.6, 1.9, 2.1, 2.4, 3.2, 2.3, 2.5, 0.62};
constexpr int demoCycles[8] = {23, 32, 29, 25, 19, 26, 24, 96};

int64_t positiveModulo(int64_t k, int64_t m) {
    int64_t r = k % m;
    return r < 0 ? r + m : r;
}

struct Phase {
    int64_t cycle = 0;     // cycle number for hashing
    int64_t previous = 0;  // the previous cycle's number for hashing
    int64_t raw = 0;       // the unwrapped cycle number
    double tau = 0;
};

Phase phaseOf(double time, double L, double seedTerm, bool demo, int cyclesPerMinute) {
    double u = time / L + seedTerm;
    if (!std::isfinite(u)) u = 0;
    double k = std::floor(u);
    Phase p;
    p.raw = saturatingIntegerCast<int64_t>(std::clamp(k, -9.0e15, 9.0e15));
    p.tau = (u - k) * L;
    p.cycle = demo ? positiveModulo(p.raw, cyclesPerMinute) : p.raw;
    p.previous = demo ? positiveModulo(p.raw - 1, cyclesPerMinute) : p.raw - 1;
    return p;
}

ToolMotionDirection direction(uint32_t S, int64_t cycle) {
    uint32_t key = cycleKey(S, cycle);
    double theta = 2 * M_PI * unit(hash32(key ^ 0x6058E104u));
    double rho = 0.62 + 0.36 * unit(hash32(key ^ 0x386F1945u));
    return {rho * std::cos(theta), 0.8 * rho * std::sin(theta)};
}

// One cycle of a tool's motion at a time: where in the cycle, and the cycle's random key.
struct Cycle {
    double time = 0;
    float seed = 0;
    bool demo = false;
    int perMinute = 0;
    double L = 0;
    uint32_t S = 0;
    double seedTerm = 0;
    Phase ph;
    double tau = 0;
    uint32_t K = 0;

    double rand(uint32_t v) const { return unit(hash32(K ^ v)); }
};

ToolMotionSample motion(double px, double py, double pi, double sx, double sy, double si, double flash, double dip) {
    return ToolMotionSample{static_cast<float>(px), static_cast<float>(py), static_cast<float>(pi),
                            static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(si),
                            static_cast<float>(flash), static_cast<float>(dip)};
}

ToolMotionSample shellMotion(const Cycle& c) {
    const int n = 4 + static_cast<int>(std::floor(2.99 * c.rand(A)));
    double s[7];
    uint32_t v = 0x70DE328Au;
    for (int i = 0; i < n; ++i, v += seriesStep) {
        double r = unit(hash32(c.K ^ v));
        s[i] = 0.3 + (1.75 / n) * (i + 0.35 * (r - 0.5));
    }
    auto progress = [&](double t) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += ss((t - s[i]) / 0.18);
        return sum;
    };
    double taps = 0;
    for (int i = 0; i < n; ++i) taps += pulse(c.tau - s[i] - 0.18);
    double f = window((c.tau - 0.05) / 0.22, (c.tau - 2.05) / 0.3);
    double j = (c.rand(C) - 0.5) * 0.16;
    return motion(1.56 * progress(c.tau) / n - 0.78, j, f, 1.56 * progress(c.tau - 0.07) / n - 0.78, j, 0.45 * f,
                  f * taps, 0);
}

ToolMotionSample editMotion(const Cycle& c) {
    ToolMotionDirection P = direction(c.S, c.ph.previous), Q = direction(c.S, c.ph.cycle);
    double w = ss(c.tau / 0.18);
    const int n = 5 + static_cast<int>(std::floor(4.99 * c.rand(0x10855186u)));
    double tick = 0;
    uint32_t v = 0xE1BC6514u;
    for (int i = 0; i < n; ++i, v += seriesStep) {
        double r = unit(hash32(c.K ^ v));
        double si = 0.26 + 0.13 * i + 0.05 * (r - 0.5);
        tick += pulse(c.tau - si, 0.07);
    }
    tick = std::min(1.0, tick);
    return motion(P.x + w * (Q.x - P.x), P.y + w * (Q.y - P.y), 0.45 + 0.55 * tick, P.x, P.y,
                  0.5 * ss(c.tau / 0.12) * (1 - ss(c.tau - 0.2)), 0.35 * tick, 0);
}

ToolMotionSample readMotion(const Cycle& c) {
    double start = 0.1 + 0.3 * c.rand(B);
    double length = 0.95 + 0.35 * c.rand(A);
    double b = (c.tau - start) / length;
    double f = window(b / 0.14, (b - 0.84) / 0.16);
    double j = (c.rand(C) - 0.5) * 0.18;
    return motion(1.7 * b - 0.85, j, f, 1.7 * (b - 0.1) - 0.85, j, 0.4 * f, 0, 0);
}

ToolMotionSample webMotion(const Cycle& c) {
    double a = 1.05 + 0.35 * c.rand(B);
    double aPrev = 1.05 + 0.35 * unit(hash32(cycleKey(c.S, c.ph.previous) ^ B));
    double sigma = c.rand(A) < 0.5 ? -1.15 : 1.15;
    double j = (c.rand(C) - 0.5) * 0.22;
    double outward = clamp01((c.tau - 0.12) / 0.55);
    double back = clamp01((c.tau - a) / 0.55);
    double primaryI = (1 - ss((c.tau - 0.47) / 0.2)) * ss((c.tau - 0.12) / 0.08);
    double secondaryI = ss((c.tau - a) / 0.2) * (1 - ss((c.tau - a - 0.52) / 0.06));
    double flash = pulse(c.tau - a - 0.55) + pulse(c.tau + c.L - aPrev - 0.55);
    return motion(sigma * outward * outward, outward * j, primaryI, sigma * (1 - back) * (1 - back),
                  j * (1 - back) * (1 - back), secondaryI, flash, 0);
}

ToolMotionSample delegateMotion(const Cycle& c) {
    struct Pass {
        double x, y, env, dip;
    };
    auto pass = [&](double t, double term, bool second) {
        Phase q = phaseOf(t, c.L, term, c.demo, c.perMinute);
        uint32_t key = cycleKey(c.S, q.cycle);
        auto r = [&](uint32_t v) { return unit(hash32(key ^ v)); };
        double tt = q.tau;
        double v0 = ss((tt - 0.1) / 0.7), v1 = ss((tt - 1.4) / 1.5);
        double env = v0 * (1 - v1);
        double l = ss((tt - 0.7) / 2.2);
        double side = second ? (r(A) < 0.5 ? 1.0 : -1.0) : (r(A) < 0.5 ? -1.0 : 1.0);
        double x = side * (0.3 + 0.22 * v0 + 0.8 * l);
        double y = -0.45 * l + l * (r(C) - 0.5) * (-0.4);
        return Pass{x, y, env, 0.1 * v0 * (1 - ss((tt - 0.8) / 0.8))};
    };
    Pass first = pass(c.time, c.seedTerm, false);
    Pass second = pass(c.time + c.L / 2, 0.37 * (static_cast<double>(c.seed) + 0.21), true);
    return motion(first.x, first.y, first.env, second.x, second.y, 0.8 * second.env, 0, first.dip + second.dip);
}

ToolMotionSample planMotion(const Cycle& c) {
    double g = 0.42 + 0.08 * c.rand(A);
    double steps = ss((c.tau - 0.25 - g) / 0.18) + ss((c.tau - 0.25 - 2 * g) / 0.18);
    double ticks = pulse(c.tau - 0.25 - g - 0.18) + pulse(c.tau - 0.25 - 2 * g - 0.18) + pulse(c.tau - 0.28);
    double f = window((c.tau - 0.15) / 0.12, (c.tau - (3 * g + 0.3)) / 0.3);
    return motion(-0.66, 0.7 * steps - 0.95, f, -0.66, 0.7 * std::max(steps - 1, 0.0) - 0.95,
                  0.35 * f * std::min(steps, 1.0), f * ticks, 0);
}

ToolMotionSample integrationMotion(const Cycle& c) {
    double delta = (c.rand(A) - 0.5) * 0.1;
    double meet = 0.95 + std::fabs(delta);
    double f = window((c.tau - 0.15) * 4, (c.tau - meet) / 0.35);
    double y0 = clamp01((c.tau - 0.15 + delta) / 0.8), y1 = clamp01((c.tau - 0.15 - delta) / 0.8);
    double r = c.rand(C) - 0.5;
    return motion(0.86 * y1 - 1.1, 0.2 * r * (1 - y1), f, 1.1 - 0.86 * y0, -0.2 * r * (1 - y0), f,
                  pulse(c.tau - meet), 0);
}

ToolMotionSample otherMotion(const Cycle& c) {
    double quarter = static_cast<double>(positiveModulo(c.ph.cycle, 4));
    double theta = static_cast<double>(c.seed) - (M_PI / 2) * (quarter + ss(c.tau / 0.18));
    double o1 = c.demo ? 0.625 : 0.62, o2 = c.demo ? 1.25 : 1.24;
    double flash = 0.7 * (pulse(c.tau - 0.18) + pulse(c.tau + o1 - 0.18) + pulse(c.tau + o2 - 0.18));
    return motion(0.72 * std::cos(theta), 0.85 * std::sin(theta), 0.65, 0, 0, 0, flash, 0);
}

ToolMotionSample sample(std::optional<ToolKind> kind, double time, float seed, bool demo) {
    Cycle c;
    const int index = kindIndex(kind);
    c.time = time;
    c.seed = seed;
    c.demo = demo;
    c.perMinute = demoCycles[index];
    c.L = demo ? 60.0 / c.perMinute : liveCycles[index];
    c.S = seedNumber(seed);
    c.seedTerm = 0.37 * static_cast<double>(seed);
    c.ph = phaseOf(time, c.L, c.seedTerm, demo, c.perMinute);
    c.tau = c.ph.tau;
    c.K = cycleKey(c.S, c.ph.cycle);
    switch (kind.value_or(ToolKind::other)) {
    case ToolKind::shell: return shellMotion(c);
    case ToolKind::edit: return editMotion(c);
    case ToolKind::read: return readMotion(c);
    case ToolKind::web: return webMotion(c);
    case ToolKind::delegate: return delegateMotion(c);
    case ToolKind::plan: return planMotion(c);
    case ToolKind::integration: return integrationMotion(c);
    case ToolKind::other: return otherMotion(c);
    }
    return ToolMotionSample{};
}

double wrapPhase(double phase) {
    double p = std::fmod(phase, 60.0);
    if (p < 0) p += 60.0;
    if (p >= 60.0) p = 0;
    return std::isfinite(p) ? p : 0;
}

}  // namespace

double toolMotionCycle(ToolKind kind) { return liveCycles[static_cast<int>(kind)]; }
int toolMotionDemoCyclesPerMinute(ToolKind kind) { return demoCycles[static_cast<int>(kind)]; }

ToolMotionSample toolMotion(std::optional<ToolKind> kind, double time, float seed) { return sample(kind, time, seed, false); }

ToolMotionSample demoToolMotion(std::optional<ToolKind> kind, double phase, float seed) {
    return sample(kind, phase, seed, true);
}

ToolMotionSample toolMotion(std::optional<ToolKind> kind, double time, double demoPhase, bool live, float seed) {
    return live ? toolMotion(kind, time, seed) : demoToolMotion(kind, demoPhase, seed);
}

namespace {

constexpr double smoothingOffsets[7] = {-0.1, -0.0667, -0.0333, 0, 0.0333, 0.0667, 0.1};
constexpr double smoothingWeights[7] = {0.03, 0.1, 0.22, 0.3, 0.22, 0.1, 0.03};

template <class SampleAt>
ToolMotionSample smoothed(SampleAt sampleAt) {
    const auto& offsets = smoothingOffsets;
    const auto& weights = smoothingWeights;
    double pI = 0, pX = 0, pY = 0, pXw = 0, pYw = 0;
    double sI = 0, sX = 0, sY = 0, sXw = 0, sYw = 0;
    double flash = 0, dip = 0;
    for (int i = 0; i < 7; ++i) {
        ToolMotionSample s = sampleAt(offsets[i]);
        const double w = weights[i];
        pI += w * s.primaryIntensity;
        pX += w * s.primaryIntensity * s.primaryX;
        pY += w * s.primaryIntensity * s.primaryY;
        pXw += w * s.primaryX;
        pYw += w * s.primaryY;
        sI += w * s.secondaryIntensity;
        sX += w * s.secondaryIntensity * s.secondaryX;
        sY += w * s.secondaryIntensity * s.secondaryY;
        sXw += w * s.secondaryX;
        sYw += w * s.secondaryY;
        flash += w * s.flash;
        dip += w * s.dip;
    }
    ToolMotionSample out;
    out.primaryIntensity = static_cast<float>(pI);
    out.primaryX = static_cast<float>(pI != 0 ? pX / pI : pXw);
    out.primaryY = static_cast<float>(pI != 0 ? pY / pI : pYw);
    out.secondaryIntensity = static_cast<float>(sI);
    out.secondaryX = static_cast<float>(sI != 0 ? sX / sI : sXw);
    out.secondaryY = static_cast<float>(sI != 0 ? sY / sI : sYw);
    out.flash = static_cast<float>(flash);
    out.dip = static_cast<float>(dip);
    return out;
}

}  // namespace

ToolMotionSample smoothedToolMotion(std::optional<ToolKind> kind, double demoPhase, bool live, double time, float seed) {
    return smoothed([&](double offset) {
        return live ? toolMotion(kind, time + offset, seed) : demoToolMotion(kind, wrapPhase(demoPhase + offset), seed);
    });
}

ToolMotionSample smoothedToolMotion(std::optional<ToolKind> kind, const std::optional<DemoLoopClock>& clock, bool live,
                                    double time, float seed) {
    return smoothed([&](double offset) {
        if (live || !clock) return toolMotion(kind, time + offset, seed);
        return demoToolMotion(kind, clock->advanced(offset).phaseSeconds, seed);
    });
}

ToolMotionDirection toolMotionDirection(int64_t cycle, float seed) { return direction(seedNumber(seed), cycle); }

ToolMotionDirection demoToolMotionDirection(int64_t cycle, float seed) {
    return direction(seedNumber(seed), positiveModulo(cycle, demoCycles[static_cast<int>(ToolKind::edit)]));
}

}  // namespace vazadar
