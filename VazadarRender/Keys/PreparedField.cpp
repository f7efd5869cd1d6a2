#include "VazadarRender/Keys/PreparedField.hpp"

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarRender/Keys/LightMath.hpp"
#include "VazadarRender/Orb/RampTable.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace vazadar {

namespace {

float gauss(float u, float m, float sigma) {
    float z = (u - m) / sigma;
    return std::exp(-0.5f * z * z);
}
float smooth01(float u) {
    u = std::min(std::max(u, 0.0f), 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

std::optional<std::pair<int, int>> statePeriods(OrbState s) {
    switch (s) {
    case OrbState::thinking: return std::pair{13, 21};
    case OrbState::streaming: return std::pair{9, 14};
    case OrbState::done: return std::pair{2, 4};
    case OrbState::error: return std::pair{30, 48};
    default: return std::nullopt;
    }
}

int nearestAtLeastOne(double v) {
    double r = std::round(v);
    if (!(r >= 1)) return 1;
    if (r > 1e6) return 1000000;
    return static_cast<int>(r);
}

}  // namespace

std::pair<int, int> grainPeriods(float r) {
    if (std::fabs(r - 0.21666667f) < 0.01f || std::fabs(r - 0.22f) < 0.01f) return {13, 21};
    if (std::fabs(r - 0.15f) < 0.01f) return {9, 14};
    if (std::fabs(r - 0.033333335f) < 0.01f || std::fabs(r - 0.04f) < 0.01f) return {2, 4};
    if (std::fabs(r - 0.5f) < 0.01f) return {30, 48};
    return {nearestAtLeastOne(double(r) * 60.0), nearestAtLeastOne(double(r) * 1.6 * 60.0)};
}

PreparedField::PreparedField(const FieldSample& sample, const FieldGrid& grid, float seed, float du, float dv) {
    n = grid.n;
    t_ = sample.t;
    k_ = sample.k;
    du_ = du;
    dv_ = dv;
    pal_ = sample.pal ? sample.pal : PaletteSetRef(&PaletteSet::standard(), [](const PaletteSet*) {});
    const PaletteSet& pal = *pal_;
    const Ramp* stoppedCur = pal.stoppedRamp(sample.cur);
    rc_ = stoppedCur ? stoppedCur : &pal.ramp(sample.cur);
    if (sample.prev) {
        const Ramp* stoppedPrev = pal.stoppedRamp(*sample.prev);
        rp_ = (isResting(sample.cur) && stoppedPrev) ? stoppedPrev : &pal.ramp(*sample.prev);
    }
    const FP& p = sample.p;
    hasFloor_ = p.floor > 0;
    hasL1_ = p.l1i > 0;
    hasL2_ = p.l2i > 0;
    hasR1_ = p.ri > 0.001f;
    hasR2_ = p.r2i > 0.001f;
    rr_ = p.rr, rw_ = p.rw, ri_ = p.ri, r2r_ = p.r2r, r2w_ = p.r2w, r2i_ = p.r2i;
    rippleAmp_ = p.ripple;
    grainAmp_ = p.grain;
    tab_.assign(static_cast<size_t>(14 * n), 0);
    float X0 = p.cx + du, Y0 = p.cy + dv;
    for (int64_t j = 0; j < n; ++j) {
        float x = grid.coord[j];
        tab_[0 * n + j] = p.ci * gauss(x, X0, p.cs);
        tab_[1 * n + j] = gauss(x, Y0, p.cs);
        tab_[2 * n + j] = p.hi * gauss(x, X0, p.hs);
        tab_[3 * n + j] = gauss(x, Y0, 0.75f * p.hs);
        if (hasFloor_) {
            tab_[4 * n + j] = p.floor * gauss(x, 0.5f + du, grid.floorS);
            tab_[5 * n + j] = gauss(x, dv + grid.floorY, 0.3f);
        }
        if (hasL1_) {
            tab_[6 * n + j] = p.l1i * gauss(x, du + p.l1x, p.l1s);
            tab_[7 * n + j] = gauss(x, dv + p.l1y, p.l1s);
        }
        if (hasL2_) {
            tab_[8 * n + j] = p.l2i * gauss(x, du + p.l2x, p.l2s);
            tab_[9 * n + j] = gauss(x, dv + p.l2y, p.l2s);
        }
        tab_[10 * n + j] = (x - X0) * (x - X0);
        tab_[11 * n + j] = (x - Y0) * (x - Y0);
        tab_[12 * n + j] = x;
        tab_[13 * n + j] = grid.tz[j];
    }
    if (p.ripple > 0.001f) {
        if (sample.clock)
            ripple_ = NoisePlane::loopedRipple(n, grid.coord, 6, 10, sample.clock->phaseSeconds, seed, seed, du, dv);
        else
            ripple_ = NoisePlane::ripple(n, grid.coord, seed, du, dv, seed + 0.1f * sample.t);
    }
    if (p.grain > 0.001f) {
        if (sample.clock) {
            auto curP = statePeriods(sample.cur);
            auto prevP = sample.prev ? statePeriods(*sample.prev) : std::nullopt;
            double phase = sample.clock->phaseSeconds;
            if (curP && prevP && *prevP != *curP && sample.k < 1) {
                auto a = NoisePlane::loopedGrain(n, grid.coord, prevP->first, prevP->second, phase, 3.0f * seed, seed,
                                                 du, dv);
                auto b = NoisePlane::loopedGrain(n, grid.coord, curP->first, curP->second, phase, 3.0f * seed, seed,
                                                 du, dv);
                float k = sample.k;
                for (size_t i = 0; i < a->plane0.size(); ++i) a->plane0[i] = (1 - k) * a->plane0[i] + k * b->plane0[i];
                for (size_t i = 0; i < a->plane1.size(); ++i) a->plane1[i] = (1 - k) * a->plane1[i] + k * b->plane1[i];
                grain_ = a;
            } else {
                std::pair<int, int> periods = curP ? *curP : prevP ? *prevP : grainPeriods(p.grainRate);
                grain_ = NoisePlane::loopedGrain(n, grid.coord, periods.first, periods.second, phase, 3.0f * seed,
                                                 seed, du, dv);
            }
        } else {
            grain_ = NoisePlane::grain(n, grid.coord, seed, du, dv, seed + p.grainRate * sample.t);
        }
    }
}

void PreparedField::attachBase(std::shared_ptr<PreparedFieldBase> base, bool compute) {
    if (compute && base) {
        base->values.assign(static_cast<size_t>(n * n), 0);
        for (int64_t i = 0; i < n; ++i) separableRow(i, 0, n, &base->values[i * n]);
    }
    cachedBase_ = std::move(base);
}

VAZADAR_LIGHT_LOOP void PreparedField::separableRow(int64_t i, int64_t c0, int64_t c1, float* out) const {
    const float b0 = row(1)[i], b2 = row(3)[i];
    const float* a0 = row(0);
    const float* a2 = row(2);
    for (int64_t j = c0; j < c1; ++j) out[j] = a0[j] * b0 + a2[j] * b2;
    if (hasFloor_) {
        const float b = row(5)[i];
        const float* a = row(4);
        for (int64_t j = c0; j < c1; ++j) out[j] += a[j] * b;
    }
    if (hasL1_) {
        const float b = row(7)[i];
        const float* a = row(6);
        for (int64_t j = c0; j < c1; ++j) out[j] += a[j] * b;
    }
    if (hasL2_) {
        const float b = row(9)[i];
        const float* a = row(8);
        for (int64_t j = c0; j < c1; ++j) out[j] += a[j] * b;
    }
    if (hasR1_ || hasR2_) {
        const float dy = row(11)[i];
        const float* dx = row(10);
        auto ring = [](float d, float m, float sigma) {
            float z = (d - m) / sigma;
            return lightmath::expNonPositive(-0.5f * z * z);
        };
        if (hasR1_) {
            for (int64_t j = c0; j < c1; ++j) out[j] += ri_ * ring(std::sqrt(dx[j] + dy), rr_, rw_);
        }
        if (hasR2_) {
            for (int64_t j = c0; j < c1; ++j) out[j] += r2i_ * ring(std::sqrt(dx[j] + dy), r2r_, r2w_);
        }
    }
}

void PreparedField::accumulate(int64_t r0, int64_t r1, int64_t c0, int64_t c1, bool wholeRows, Quad* out,
                               int64_t originRow, float weight, LinearRGB base, float tail) const {
    const Pass pass{this, weight, base, tail};
    accumulateAll(std::span<const Pass>(&pass, 1), r0, r1, c0, c1, wholeRows, out, originRow);
}

void PreparedField::accumulateAll(std::span<const Pass> passes, int64_t r0, int64_t r1, int64_t c0, int64_t c1,
                                  bool wholeRows, Quad* out, int64_t originRow) {
    if (passes.empty()) return;
    const int64_t n = passes.front().field->n;
    if (wholeRows) c0 = 0, c1 = n;
    r0 = std::max<int64_t>(r0, 0);
    r1 = std::min(r1, n);
    c0 = std::max<int64_t>(c0, 0);
    c1 = std::min(c1, n);
    if (r0 >= r1 || c0 >= c1) return;
    // Per row: the field, its values, two fractions, two index rows and a noise row.
    std::vector<float> field(static_cast<size_t>(7 * n));
    // Row by row, every pass in order, so the row stays in cache between passes.
    for (int64_t r = r0; r < r1; ++r) {
        Quad* line = out + (r - originRow) * n;
        for (const Pass& pass : passes) {
            if (pass.field->n != n) continue;
            pass.field->accumulateRow(r, c0, c1, line, pass.weight, pass.base, pass.tail, field.data());
        }
    }
}

VAZADAR_LIGHT_LOOP void PreparedField::accumulateRow(int64_t r, int64_t c0, int64_t c1, Quad* line, float weight, LinearRGB base,
                                  float tail, float* B) const {
    const float* coord = row(12);
    const float* tz = row(13);
    const bool useBase = cachedBase_ && cachedBase_->n == n && cachedBase_->values.size() == size_t(n * n);
    using Color4 = RampTable::Color4;
    static_assert(sizeof(Quad) == sizeof(Color4));
    const Color4 base4{base.r, base.g, base.b, 0};
    const Color4 rgbOnly{1, 1, 1, 0};
    const RampTable& current = rc_->table();
    const RampTable* previous = rp_ ? &rp_->table() : nullptr;
    if (useBase) std::copy(&cachedBase_->values[r * n + c0], &cachedBase_->values[r * n + c1], B + c0);
    else separableRow(r, c0, c1, B);
    float* noise = B + 6 * n;
    if (ripple_) {
        const float phi = 6.283185f * (2.4f * (coord[r] - dv_) + 1.3f * t_);
        ripple_->row(r, c0, c1, noise);
        for (int64_t c = c0; c < c1; ++c) {
            float x = coord[c] - du_ - 0.5f;
            B[c] = B[c] * (1.0f + rippleAmp_ * lightmath::sine(phi + 1.4f * noise[c] + 3.0f * x * x));
        }
    }
    if (grain_) {
        grain_->row(r, c0, c1, noise);
        for (int64_t c = c0; c < c1; ++c) B[c] = B[c] * (1.0f + grainAmp_ * noise[c]);
    }
    const float z = tz[r];
    const int64_t count = c1 - c0;
    float* F = B + n;
    float* fc = F + n;
    float* fp = fc + n;
    int32_t* ic = reinterpret_cast<int32_t*>(fp + n);
    int32_t* ip = ic + n;
    for (int64_t c = c0; c < c1; ++c) F[c] = B[c] * z;
    current.locate(F + c0, count, ic + c0, fc + c0);
    if (previous) previous->locate(F + c0, count, ip + c0, fp + c0);
    const Color4* ct = current.entries();
    const Color4* pt = previous ? previous->entries() : nullptr;
    // One loop per case, so the common one (no fading ramp, no tail) carries no tests. Pixels
    // go two to a vector of eight floats: every lane does what the one-pixel form does.
    using Color8 = float __attribute__((vector_size(32)));
    const Color8 base8 = __builtin_shufflevector(base4, base4, 0, 1, 2, 3, 4, 5, 6, 7);
    const Color8 rgbOnly8 = __builtin_shufflevector(rgbOnly, rgbOnly, 0, 1, 2, 3, 4, 5, 6, 7);
    auto add = [&]<bool fading, bool tailed>() {
        auto weightAt = [&](int64_t c) {
            if constexpr (tailed) return weight * smooth01((F[c] - 0.5f * tail) / (1.5f * tail - 0.5f * tail));
            else return weight;
        };
        // Local copies: the stores to the line could otherwise alias them and force reloads.
        const Color8 baseV = base8, rgbV = rgbOnly8;
        const Color4* const table = ct;
        int64_t c = c0;
        for (; c + 1 < c1; c += 2) {
            // Each pixel's two neighbouring entries in one load, then regrouped.
            Color8 e0, e1;
            std::memcpy(&e0, &table[ic[c]], sizeof e0);
            std::memcpy(&e1, &table[ic[c + 1]], sizeof e1);
            const Color8 a = __builtin_shufflevector(e0, e1, 0, 1, 2, 3, 8, 9, 10, 11);
            const Color8 b = __builtin_shufflevector(e0, e1, 4, 5, 6, 7, 12, 13, 14, 15);
            const float f0 = fc[c], f1 = fc[c + 1];
            Color8 C = a + (b - a) * Color8{f0, f0, f0, f0, f1, f1, f1, f1};
            if constexpr (fading) {
                Color8 p0, p1;
                std::memcpy(&p0, &pt[ip[c]], sizeof p0);
                std::memcpy(&p1, &pt[ip[c + 1]], sizeof p1);
                const Color8 pa = __builtin_shufflevector(p0, p1, 0, 1, 2, 3, 8, 9, 10, 11);
                const Color8 pb = __builtin_shufflevector(p0, p1, 4, 5, 6, 7, 12, 13, 14, 15);
                const float g0 = fp[c], g1 = fp[c + 1];
                const Color8 P = pa + (pb - pa) * Color8{g0, g0, g0, g0, g1, g1, g1, g1};
                C = P + (C - P) * k_;
            }
            Color8 q;
            std::memcpy(&q, &line[c], sizeof q);
            const float w0 = weightAt(c), w1 = weightAt(c + 1);
            q = (q + (C - baseV) * Color8{w0, w0, w0, w0, w1, w1, w1, w1}) * rgbV;
            std::memcpy(static_cast<void*>(&line[c]), &q, sizeof q);
        }
        for (; c < c1; ++c) {
            const Color4 a = ct[ic[c]], b = ct[ic[c] + 1];
            Color4 C = a + (b - a) * fc[c];
            if constexpr (fading) {
                const Color4 pa = pt[ip[c]], pb = pt[ip[c] + 1];
                const Color4 P = pa + (pb - pa) * fp[c];
                C = P + (C - P) * k_;
            }
            Color4 q;
            std::memcpy(&q, &line[c], sizeof q);
            q = (q + (C - base4) * weightAt(c)) * rgbOnly;
            std::memcpy(static_cast<void*>(&line[c]), &q, sizeof q);
        }
    };
    if (pt) {
        if (tail > 0) add.operator()<true, true>();
        else add.operator()<true, false>();
    } else {
        if (tail > 0) add.operator()<false, true>();
        else add.operator()<false, false>();
    }
}

VAZADAR_LIGHT_LOOP void renderKeyLights(const std::vector<KeyLight>& lights, const FieldGrid& grid, Quad* out) {
    const int64_t n = grid.n;
    const int64_t total = n * n;
    size_t most = 0;
    bool anySample = false;
    for (const auto& l : lights) {
        most = std::max(most, l.samples.size());
        anySample = anySample || !l.samples.empty();
    }
    float c = most < 2 ? 1.0f : static_cast<float>(most);
    const LinearRGB& bg = linearKeyBackground;
    if (!anySample) {
        for (int64_t i = 0; i < total; ++i) out[i] = {bg.r, bg.g, bg.b, 0};
        return;
    }
    const KeyLight& first = lights.front();
    bool relative = !first.du.empty() || !first.dv.empty() || !first.w.empty();
    Quad start = relative ? Quad{c * bg.r, c * bg.g, c * bg.b, 0} : Quad{};
    for (int64_t i = 0; i < total; ++i) out[i] = start;
    int64_t factor = n >= 2 * FieldGrid::keySide ? n / FieldGrid::keySide : 1;
    for (size_t li = 0; li < lights.size(); ++li) {
        const KeyLight& light = lights[li];
        LinearRGB base = (li == 0 && !relative) ? LinearRGB{} : bg;
        if (light.rowStart >= light.rowEnd || light.colStart >= light.colEnd) continue;
        std::vector<std::unique_ptr<PreparedField>> fields;
        std::vector<PreparedField::Pass> passes;
        for (size_t k = 0; k < light.samples.size(); ++k) {
            if (k < light.w.size() && light.w[k] <= 0.0005f) continue;
            float du = k < light.du.size() ? light.du[k] : 0.0f;
            float dv = k < light.dv.size() ? light.dv[k] : 0.0f;
            float w = k < light.w.size() ? light.w[k] : 1.0f;
            fields.push_back(std::make_unique<PreparedField>(light.samples[k], grid, light.seed, du, dv));
            passes.push_back({fields.back().get(), w, base, light.tail});
        }
        PreparedField::accumulateAll(passes, light.rowStart * factor, light.rowEnd * factor, light.colStart * factor,
                                     light.colEnd * factor, false, out, 0);
    }
    // The average; a times one stays a, so each quad is one vector product.
    const float inv = 1.0f / c;
    using Color4 = RampTable::Color4;
    const Color4 scale{inv, inv, inv, 1.0f};
    for (int64_t i = 0; i < total; ++i) {
        Color4 q;
        std::memcpy(&q, &out[i], sizeof q);
        q *= scale;
        std::memcpy(static_cast<void*>(&out[i]), &q, sizeof q);
    }
}

std::vector<std::unique_ptr<PreparedField>> preparedPanelFields(const std::vector<FieldSample>& samples,
                                                                const FieldGrid& grid, float seed) {
    std::vector<std::unique_ptr<PreparedField>> fields;
    for (const auto& s : samples) {
        FieldSample mapped = s;
        mapped.p = s.p.panelMapped(isResting(s.cur));
        fields.push_back(std::make_unique<PreparedField>(mapped, grid, seed, 0.0f, 0.0f));
    }
    return fields;
}

int64_t renderPanelKey(const std::vector<std::unique_ptr<PreparedField>>& fields, int64_t key, int64_t scale, Quad* out) {
    int64_t n = fields.empty() ? FieldGrid::panelSide * scale : fields.front()->n;
    int64_t x = (key % KeypadGeometry::columns) * KeypadGeometry::pitch * scale;
    int64_t y = (key / KeypadGeometry::columns) * KeypadGeometry::pitch * scale;
    int64_t side = FieldGrid::keySide * scale;
    for (int64_t r = y; r < y + side; ++r)
        for (int64_t c = x; c < x + side; ++c) out[r * n + c] = Quad{};
    std::vector<PreparedField::Pass> passes;
    for (const auto& f : fields) passes.push_back({f.get(), 1.0f, LinearRGB{}, 0.0f});
    PreparedField::accumulateAll(passes, y, y + side, x, x + side, false, out, 0);
    if (!fields.empty()) {
        float inv = 1.0f / static_cast<float>(fields.size());
        for (int64_t r = y; r < y + side; ++r)
            for (int64_t c = x; c < x + side; ++c) {
                Quad& q = out[r * n + c];
                q.r *= inv;
                q.g *= inv;
                q.b *= inv;
                q.a *= inv;
            }
    }
    return static_cast<int64_t>(fields.size());
}

}  // namespace vazadar
