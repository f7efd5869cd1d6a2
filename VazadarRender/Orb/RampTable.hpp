#pragma once
// A ramp's luminance-matched colour sampled on an even grid of field values, read back with
// linear interpolation: the per-pixel form of Ramp::matchedColor.
#include <vector>

#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

class RampTable {
public:
    static constexpr int steps = 4096;

    explicit RampTable(const Ramp& ramp);

    LinearRGB at(float x) const {
        if (!(x > 0)) return zero_;
        float u = x * scale_;
        if (!(u < static_cast<float>(steps))) return last_;
        const int i = static_cast<int>(u);
        const float f = u - static_cast<float>(i);
        const float* a = &values_[static_cast<size_t>(i) * 3];
        return {a[0] + (a[3] - a[0]) * f, a[1] + (a[4] - a[1]) * f, a[2] + (a[5] - a[2]) * f};
    }

private:
    std::vector<float> values_;  // (steps + 1) x r, g, b
    float scale_ = 0;
    LinearRGB zero_, last_;
};

}  // namespace vazadar
