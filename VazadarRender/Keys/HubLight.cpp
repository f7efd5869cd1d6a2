#include "VazadarRender/Keys/HubLight.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

std::vector<float> gaussianProfile(const std::vector<float>& u, float centre, float sigma) {
    std::vector<float> out(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        float z = (u[i] - centre) / sigma;
        out[i] = std::exp(-0.5f * z * z);
    }
    return out;
}

HubLightScratch::HubLightScratch(int64_t w, int64_t h) : width(w), height(h) {
    std::vector<float> xs(static_cast<size_t>(w)), ys(static_cast<size_t>(h));
    for (int64_t c = 0; c < w; ++c) xs[c] = (static_cast<float>(c) + 0.5f) / static_cast<float>(w);
    for (int64_t r = 0; r < h; ++r) ys[r] = (static_cast<float>(r) + 0.5f) / static_cast<float>(h);
    float a = static_cast<float>(h) / static_cast<float>(w);
    glowX = gaussianProfile(xs, 0.5f, 0.55f);
    glowY = gaussianProfile(ys, 1.1f, 0.24f);
    pipRow = gaussianProfile(ys, 0.85169494f, 0.024f);
    haloRow = gaussianProfile(ys, 0.85169494f, 0.065f);
    dotRow = gaussianProfile(ys, 0.85169494f, 0.011016949f);
    for (int j = 0; j < 8; ++j) {
        float p = 0.076271184f + 0.84745765f * (static_cast<float>(j) + 0.5f) * 0.125f;
        pipBase[j] = gaussianProfile(xs, p, a * 0.024f);
        haloBase[j] = gaussianProfile(xs, p, a * 0.065f);
        dotX[j] = gaussianProfile(xs, p, a * 0.011016949f);
    }
    pipX.assign(static_cast<size_t>(8 * w), 0);
    haloX.assign(static_cast<size_t>(8 * w), 0);
    xMask.assign(static_cast<size_t>(w), 0);
    yMask.assign(static_cast<size_t>(h), 0);
    for (float v : pipRow) pipPeak = std::max(pipPeak, v);
    for (float v : haloRow) haloPeak = std::max(haloPeak, v);
}

void renderHubLight(const std::vector<Pip>& pips, OrbState state, const PaletteSet& palette,
                    const std::vector<float>& times, Quad* out, HubLightScratch& s,
                    const std::optional<DemoLoopClock>& clock) {
    const int64_t W = s.width, H = s.height;
    for (int64_t i = 0; i < W * H; ++i) out[i] = Quad{};
    if (times.empty()) return;
    const Ramp& glowRamp = palette.ramp(state);
    const LinearRGB hair = srgbToLinear(0x2A2420);
    const LinearRGB& bg = linearKeyBackground;
    const size_t count = std::min<size_t>(pips.size(), 8);
    for (float t : times) {
        float level = 0.16f;
        if (state == OrbState::idle) level = 0.1f;
        else if (state == OrbState::permission) {
            float P = clock ? 1.5789474f : 1.6f;
            float u = 0.5f - 0.5f * std::cos(6.283185f * t / P);
            level = 0.22f + 0.1f * (u * u * (3.0f - 2.0f * u));
        }
        std::fill(s.xMask.begin(), s.xMask.end(), 0);
        std::fill(s.yMask.begin(), s.yMask.end(), 0);
        for (size_t j = 0; j < count; ++j) {
            uint8_t bit = static_cast<uint8_t>(1u << j);
            const Pip& pip = pips[j];
            if (pip.state == OrbState::empty) {
                for (auto& m : s.xMask) m |= bit;
                for (auto& m : s.yMask) m |= bit;
                continue;
            }
            float M = pipBrightness(pip.state, clock, t, pip.seed);
            float N = 0, O = 0;
            for (int64_t c = 0; c < W; ++c) {
                float px = 1.3f * M * s.pipBase[j][c];
                float hx = 0.35f * M * s.haloBase[j][c];
                s.pipX[j * W + c] = px;
                s.haloX[j * W + c] = hx;
                if (s.pipPeak * px + s.haloPeak * hx > 1e-7f) s.xMask[c] |= bit;
                N = std::max(N, px);
                O = std::max(O, hx);
            }
            for (int64_t r = 0; r < H; ++r)
                if (N * s.pipRow[r] + O * s.haloRow[r] > 1e-7f) s.yMask[r] |= bit;
        }
        for (int64_t r = 0; r < H; ++r) {
            for (int64_t c = 0; c < W; ++c) {
                float g = s.glowX[c] * (level * s.glowY[r]);
                LinearRGB C = glowRamp.matchedColor(g);
                uint8_t bits = s.xMask[c] & s.yMask[r];
                for (size_t j = 0; bits && j < count; ++j) {
                    if (!(bits & (1u << j))) continue;
                    const Pip& pip = pips[j];
                    if (pip.state == OrbState::empty) {
                        C = C + (hair - bg) * (s.dotRow[r] * s.dotX[j][c]);
                    } else {
                        float v = s.pipRow[r] * s.pipX[j * W + c] + s.haloRow[r] * s.haloX[j * W + c];
                        if (v > 1e-7f) {
                            const PaletteSet& pp = pip.pal ? *pip.pal : PaletteSet::standard();
                            LinearRGB S = pp.ramp(pip.state).matchedColor(v);
                            C = C + (S - bg);
                        }
                    }
                }
                Quad& q = out[r * W + c];
                q.r += C.r;
                q.g += C.g;
                q.b += C.b;
            }
        }
    }
    float inv = 1.0f / static_cast<float>(times.size());
    for (int64_t i = 0; i < W * H; ++i) {
        out[i].r *= inv;
        out[i].g *= inv;
        out[i].b *= inv;
    }
}

}  // namespace vazadar
