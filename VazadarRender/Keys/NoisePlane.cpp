#include "VazadarRender/Keys/NoisePlane.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "VazadarRender/Keys/LightMath.hpp"

namespace vazadar {

namespace {

int32_t floorInt(float v) {
    float f = std::floor(v);
    if (!(f > -2147483648.0f)) return INT32_MIN;
    if (!(f < 2147483647.0f)) return INT32_MAX;
    return static_cast<int32_t>(f);
}

NoisePlane::TimeCell freeCell(float tau) {
    NoisePlane::TimeCell c;
    float f = std::floor(tau);
    c.t0 = floorInt(tau);
    c.t1 = c.t0 + 1;
    c.f = quinticFade(tau - f);
    return c;
}

NoisePlane::TimeCell loopCell(float tau, int period) {
    NoisePlane::TimeCell c;
    int64_t fl = floorInt(tau);
    int64_t p = std::max(period, 1);
    c.t0 = static_cast<int32_t>(((fl % p) + p) % p);
    c.t1 = static_cast<int32_t>((((fl + 1) % p) + p) % p);
    c.f = quinticFade(tau - std::floor(tau));
    return c;
}

}  // namespace

float latticeValue(int32_t x, int32_t y, int32_t t) {
    uint32_t h = (uint32_t(x) * 0x8DA6B343u) ^ (uint32_t(y) * 0xD8163841u) ^ (uint32_t(t) * 0xCB1AB31Fu);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    float u = static_cast<float>((h ^ (h >> 15)) & 0xFFFFFFu) / 16777215.0f;
    return 2.0f * u - 1.0f;
}

VAZADAR_LIGHT_LOOP std::shared_ptr<NoisePlane> NoisePlane::build(int64_t n, const std::vector<float>& coord, bool grainCoords, float seed,
                                              float du, float dv, const TimeCell& cell0, const TimeCell& cell1) {
    auto plane = std::make_shared<NoisePlane>();
    plane->n = n;
    plane->iy.assign(static_cast<size_t>(2 * n), 0);
    plane->wy.assign(static_cast<size_t>(2 * n), 0);
    std::vector<float> X(n), Y(n);
    for (int64_t i = 0; i < n; ++i) {
        if (grainCoords) {
            X[i] = 3.0f * seed + 2.0f * (coord[i] - du);
            Y[i] = 2.0f * (coord[i] - dv);
        } else {
            X[i] = seed + 1.2f * (coord[i] - du);
            Y[i] = 0.7f * (coord[i] - dv);
        }
    }
    for (int octave = 0; octave < 2; ++octave) {
        if (octave == 1) {
            for (int64_t i = 0; i < n; ++i) {
                X[i] = 2.03f * X[i] + 1.7f;
                Y[i] = 2.03f * Y[i] + 9.2f;
            }
        }
        const TimeCell& cell = octave == 0 ? cell0 : cell1;
        std::vector<int32_t> xi(n), yi(n);
        int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (int64_t i = 0; i < n; ++i) {
            xi[i] = floorInt(X[i]);
            yi[i] = floorInt(Y[i]);
            x0 = std::min(x0, xi[i]);
            x1 = std::max(x1, xi[i]);
            y0 = std::min(y0, yi[i]);
            y1 = std::max(y1, yi[i]);
        }
        if (n == 0) x0 = x1 = y0 = y1 = 0;
        int64_t M = int64_t(y1) - y0 + 2;
        int64_t W = int64_t(x1) - x0 + 2;
        for (int64_t i = 0; i < n; ++i) {
            plane->iy[octave * n + i] = yi[i] - y0;
            plane->wy[octave * n + i] = quinticFade(Y[i] - static_cast<float>(yi[i]));
        }
        std::vector<float> lattice(static_cast<size_t>(W * M));
        for (int64_t a = 0; a < W; ++a)
            for (int64_t b = 0; b < M; ++b) {
                int32_t lx = static_cast<int32_t>(x0 + a), ly = static_cast<int32_t>(y0 + b);
                float v0 = latticeValue(lx, ly, cell.t0);
                float v1 = latticeValue(lx, ly, cell.t1);
                lattice[a * M + b] = v0 + cell.f * (v1 - v0);
            }
        std::vector<float>& out = octave == 0 ? plane->plane0 : plane->plane1;
        out.assign(static_cast<size_t>(n * M), 0);
        for (int64_t i = 0; i < n; ++i) {
            float w = quinticFade(X[i] - static_cast<float>(xi[i]));
            int64_t a = int64_t(xi[i]) - x0;
            for (int64_t j = 0; j < M; ++j) {
                float l0 = lattice[a * M + j], l1 = lattice[(a + 1) * M + j];
                out[j * n + i] = l0 + w * (l1 - l0);
            }
        }
        (octave == 0 ? plane->m0 : plane->m1) = M;
    }
    return plane;
}

VAZADAR_LIGHT_LOOP void NoisePlane::row(int64_t r, int64_t c0, int64_t c1, float* out) const {
    const float* a = &plane0[static_cast<size_t>(iy[r] * n)];
    const float* b = &plane1[static_cast<size_t>(iy[n + r] * n)];
    const float wa = wy[r], wb = wy[n + r];
    for (int64_t c = c0; c < c1; ++c) out[c] = mix(a[c], a[c + n], wa, b[c], b[c + n], wb);
}

std::shared_ptr<NoisePlane> NoisePlane::ripple(int64_t n, const std::vector<float>& coord, float seed, float du,
                                               float dv, float time) {
    return build(n, coord, false, seed, du, dv, freeCell(time), freeCell(1.6f * time));
}

std::shared_ptr<NoisePlane> NoisePlane::grain(int64_t n, const std::vector<float>& coord, float seed, float du,
                                              float dv, float time) {
    return build(n, coord, true, seed, du, dv, freeCell(time), freeCell(1.6f * time));
}

std::shared_ptr<NoisePlane> NoisePlane::loopedRipple(int64_t n, const std::vector<float>& coord, int p0, int p1,
                                                     double phase, float offset, float seed, float du, float dv) {
    float a = offset + static_cast<float>(phase * p0 / 60.0);
    float b = 1.6f * offset + static_cast<float>(phase * p1 / 60.0);
    return build(n, coord, false, seed, du, dv, loopCell(a, p0), loopCell(b, p1));
}

std::shared_ptr<NoisePlane> NoisePlane::loopedGrain(int64_t n, const std::vector<float>& coord, int p0, int p1,
                                                    double phase, float offset, float seed, float du, float dv) {
    float a = offset + static_cast<float>(phase * p0 / 60.0);
    float b = 1.6f * offset + static_cast<float>(phase * p1 / 60.0);
    return build(n, coord, true, seed, du, dv, loopCell(a, p0), loopCell(b, p1));
}

}  // namespace vazadar
