#pragma once
// A ramp's luminance-matched colour sampled on an even grid of field values, read back with
// linear interpolation: the per-pixel form of Ramp::matchedColor.
#include <cstdint>
#include <vector>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

class RampTable {
public:
    static constexpr int steps = 4096;

    explicit RampTable(const Ramp& ramp);

    // Colours as four floats (r, g, b, 0), so a pixel's colour is one vector.
    using Color4 = float __attribute__((vector_size(16)));

    Color4 at4(float x) const {
        if (!(x > 0)) return zero_;
        const float u = x * scale_;
        if (!(u < static_cast<float>(steps))) return last_;
        const int i = static_cast<int>(u);
        const float f = u - static_cast<float>(i);
        const Color4 a = values_[static_cast<size_t>(i)];
        const Color4 b = values_[static_cast<size_t>(i) + 1];
        return a + (b - a) * f;
    }
    LinearRGB at(float x) const {
        const Color4 c = at4(x);
        return {c[0], c[1], c[2]};
    }

    // at4 split for rows: entry indices and fractions of `count` field values (a loop the
    // compiler vectorises), then entry(i) + (entry(i + 1) - entry(i)) * f is at4(x) exactly.
    void locate(const float* x, int64_t count, int32_t* index, float* fraction) const {
        for (int64_t k = 0; k < count; ++k) {
            // Masks instead of branches, so every build of the loop is vectorised.
            const float u = x[k] * scale_;
            const int32_t positive = -static_cast<int32_t>(x[k] > 0);
            const int32_t inside = positive & -static_cast<int32_t>(u < static_cast<float>(steps));
            const float v = inside ? u : 0.0f;
            const int32_t i = static_cast<int32_t>(v);
            fraction[k] = v - static_cast<float>(i);
            const int32_t outside = (positive & (steps + 1)) | (~positive & (steps + 3));
            index[k] = (inside & i) | (~inside & outside);
        }
    }
    const Color4* entries() const { return values_.data(); }

private:
    // steps + 1 samples, then the colour past the end and the colour at 0, each twice.
    std::vector<Color4> values_;
    float scale_ = 0;
    Color4 zero_{}, last_{};
};

}  // namespace vazadar
