#pragma once
// Two-octave value-noise planes over a light field's sampling grid.
#include <cstdint>
#include <memory>
#include <vector>

namespace vazadar {

// The lattice value of (X, Y, T) in [-1, 1].
float latticeValue(int32_t x, int32_t y, int32_t t);
// Quintic smootherstep.
inline float quinticFade(float u) { return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f); }

class NoisePlane {
public:
    int64_t n = 0;
    std::vector<int32_t> iy;  // 2n
    std::vector<float> wy;    // 2n
    int64_t m0 = 0, m1 = 0;
    // Lattice rows of column values: plane0[j * n + c] (m0 rows), plane1 likewise (m1 rows).
    std::vector<float> plane0;
    std::vector<float> plane1;

    static std::shared_ptr<NoisePlane> ripple(int64_t n, const std::vector<float>& coord, float seed, float du, float dv,
                                              float time);
    static std::shared_ptr<NoisePlane> loopedRipple(int64_t n, const std::vector<float>& coord, int p0, int p1,
                                                    double phase, float offset, float seed, float du, float dv);
    static std::shared_ptr<NoisePlane> grain(int64_t n, const std::vector<float>& coord, float seed, float du, float dv,
                                             float time);
    static std::shared_ptr<NoisePlane> loopedGrain(int64_t n, const std::vector<float>& coord, int p0, int p1,
                                                   double phase, float offset, float seed, float du, float dv);

    // The two-octave value at row r, column c, in [-1, 1].
    float value(int64_t r, int64_t c) const {
        const float* a = &plane0[static_cast<size_t>(iy[r] * n + c)];
        const float* b = &plane1[static_cast<size_t>(iy[n + r] * n + c)];
        return mix(a[0], a[n], wy[r], b[0], b[n], wy[n + r]);
    }
    // value(r, c) for columns [c0, c1) into out[c0...c1).
    void row(int64_t r, int64_t c0, int64_t c1, float* out) const;

    struct TimeCell {
        int32_t t0 = 0, t1 = 0;
        float f = 0;
    };
    static std::shared_ptr<NoisePlane> build(int64_t n, const std::vector<float>& coord, bool grainCoords, float seed,
                                             float du, float dv, const TimeCell& cell0, const TimeCell& cell1);

private:
    static float mix(float a0, float a1, float wa, float b0, float b1, float wb) {
        const float v0 = a0 + wa * (a1 - a0);
        const float v1 = b0 + wb * (b1 - b0);
        return (0.5f * v0 + 0.25f * v1) / 0.75f;
    }
};

}  // namespace vazadar
