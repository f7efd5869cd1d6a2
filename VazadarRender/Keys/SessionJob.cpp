#include "VazadarRender/Keys/SessionJob.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Drawing/ToolMotion.hpp"
#include "VazadarRender/Orb/OrbLight.hpp"

namespace vazadar {

namespace {

float smoothF(float x) {
    x = std::min(std::max(x, 0.0f), 1.0f);
    return x * x * (3.0f - 2.0f * x);
}
double smoothD(double x) {
    x = std::min(std::max(x, 0.0), 1.0);
    return x * x * (3.0 - 2.0 * x);
}

bool isStreaming(const std::optional<PhaseText>& p) { return p && p->state == OrbState::streaming; }

FP restingParams(OrbState state, float t, float seed) {
    FP p;
    float c = SessionOrbLook::stoppedLevel;
    if (state == OrbState::idle) {
        float w = 0.5f - 0.5f * std::cos(6.283185f * (t / 6.0f + 0.13f * seed));
        c = 0.91333336f + 0.05f * (smoothF(w) - 0.5f);
    }
    p.cx = 0.5f, p.cy = 0.84f, p.cs = 0.136f, p.ci = c, p.hs = 0.3f, p.hi = c * 0.28f / 0.91333336f;
    p.floor = 0, p.rr = 0, p.rw = 0.05f, p.ri = 0, p.r2r = 0, p.r2w = 0.05f, p.r2i = 0;
    p.l1x = 0.5f, p.l1y = 0.84f, p.l1s = 0.1f, p.l1i = 0, p.l2x = 0.5f, p.l2y = 0.84f, p.l2s = 0.1f, p.l2i = 0;
    p.ripple = 0, p.grain = 0, p.grainRate = 0.2f;
    return p;
}

FP toolParams(std::optional<ToolKind> kind, const std::optional<DemoLoopClock>& clock, double N, float seed) {
    ToolMotionSample m = smoothedToolMotion(kind, clock, !clock.has_value(), N, seed);
    FP p = restingParams(OrbState::offline, 0, seed);
    p.cs = 0.095f;
    p.ci = (0.2f * m.flash + 1.0f - m.dip) * 0.64f;
    p.hs = 0.32f;
    p.hi = (0.12f * m.flash + 1.0f) * 0.22f;
    p.l1x = m.primaryX * 0.36f + 0.5f;
    p.l1y = m.primaryY * 0.11f + 0.84f;
    p.l1s = 0.052f;
    p.l1i = 0.95f * m.primaryIntensity;
    p.l2x = m.secondaryX * 0.36f + 0.5f;
    p.l2y = m.secondaryY * 0.11f + 0.84f;
    p.l2s = 0.0624f;
    p.l2i = 0.57f * m.secondaryIntensity;
    return p;
}

FP stateParams(OrbState state, std::optional<ToolKind> kind, const std::optional<DemoLoopClock>& clock, float t,
               double N, float seed, float age, bool forceMotion) {
    if (isResting(state) && !forceMotion) return restingParams(state, clock ? float(clock->phaseSeconds) : t, seed);
    if (state == OrbState::tool) return toolParams(kind, clock, N, seed);
    return SessionOrbLook::light(state, kind, clock, t, seed, age);
}

}  // namespace

SessionJob SessionJob::make(const KeyMemory& m, double now, const std::optional<DemoLoopClock>& clock) {
    SessionJob j;
    j.name = m.name;
    j.seed = m.seed;
    j.cur = m.cur;
    j.pal = m.pal;
    j.glyph = m.glyph;
    j.isRemote = m.isRemote;
    j.isPinned = m.isPinned;
    j.uid = m.uid;
    j.agent = m.agent;
    double started = std::max(m.cur.t0, m.cur.kindT0);
    j.prev = (now - started >= 0.6333333571751912) ? std::nullopt : m.prev;
    if (m.heldText && now < m.holdUntil) {
        j.textHold = m.heldText;
        j.holdUntil = m.holdUntil;
    }
    j.clock = clock;
    return j;
}

bool SessionJob::hasStreamingText() const {
    if (cur.state == OrbState::streaming || isStreaming(prev) || isStreaming(textHold)) return true;
    for (const auto& o : outgoing)
        if (o.cur.state == OrbState::streaming) return true;
    return false;
}

bool SessionJob::isStatic() const {
    OrbState s = cur.state;
    if (s != OrbState::empty && s != OrbState::offline && s != OrbState::done) return false;
    if (prev && prev->state != s) return false;
    return travellers.empty();
}

bool SessionJob::isStill() const {
    return isStatic() && !prev && cur.state != OrbState::done && outgoing.empty() && !hasStreamingText();
}

float SessionJob::textFade(double t) const {
    if (!prev) return 1;
    double x = (t - std::max(cur.t0, cur.kindT0)) / 0.6;
    return static_cast<float>(smoothD(x));
}

SessionActivity SessionJob::displayedActivity(double t) const {
    if (textHold && textHold->state == OrbState::streaming && t < holdUntil && t < holdUntil - 0.3)
        return SessionActivity::streaming;
    return sessionActivity(cur.state);
}

std::vector<FieldSample> SessionJob::fieldSamples(double T) const {
    std::vector<FieldSample> out;
    out.reserve(4);
    for (int j = 0; j < 4; ++j) {
        double offset = (j + 0.5) * 0.25 / 30.0;
        double N = T + offset;
        float k = 1;
        if (prev) k = static_cast<float>(smoothD((N - std::max(cur.t0, cur.kindT0)) / 0.6));
        double wrapped = N - std::floor(N / 16384.0) * 16384.0;
        float t = static_cast<float>(wrapped);
        std::optional<DemoLoopClock> sampleClock;
        if (clock) {
            sampleClock = clock->advanced(offset);
            t = static_cast<float>(sampleClock->phaseSeconds);
        }
        auto paramsAt = [&](OrbState state, std::optional<ToolKind> kind, double since, float time, bool force) {
            float age = static_cast<float>(N - since);
            return stateParams(state, kind, sampleClock, time, N, seed, age, force);
        };
        FP p = paramsAt(cur.state, cur.kind, cur.t0, t, false);
        if (!clock && t < 0.6f && N >= 16384.0) {
            FP unwrapped = paramsAt(cur.state, cur.kind, cur.t0, t + 16384.0f, false);
            p = SessionOrbLook::mix(unwrapped, p, false, smoothF(t / 0.6f));
        }
        if (k < 1 && prev) {
            bool force = !isResting(cur.state) && isResting(prev->state);
            FP q = paramsAt(prev->state, prev->kind, prev->t0, t, force);
            bool gate = cur.state == OrbState::tool || prev->state == OrbState::tool;
            p = SessionOrbLook::mix(q, p, gate, k);
        }
        FieldSample s;
        s.p = p;
        s.cur = cur.state;
        s.prev = prev ? std::optional<OrbState>(prev->state) : std::nullopt;
        s.k = k;
        s.t = t;
        s.pal = pal;
        s.clock = sampleClock;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace vazadar
