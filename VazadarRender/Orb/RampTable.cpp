#include "VazadarRender/Orb/RampTable.hpp"

#include <algorithm>

namespace vazadar {

RampTable::RampTable(const Ramp& ramp) {
    // Past the last stop (and the last working stop) the colour no longer changes.
    float end = ramp.pos.empty() ? 0.0f : ramp.pos.back();
    if (!ramp.workingStops.empty()) end = std::max(end, ramp.workingStops.back().first);
    if (!(end > 0)) end = 1;
    scale_ = static_cast<float>(steps) / end;
    zero_ = ramp.matchedColor(0);
    values_.resize(static_cast<size_t>(steps + 1) * 3);
    for (int i = 0; i <= steps; ++i) {
        LinearRGB c = i == 0 ? ramp.matchedColor(end * 1e-9f) : ramp.matchedColor(static_cast<float>(i) / scale_);
        values_[static_cast<size_t>(i) * 3] = c.r;
        values_[static_cast<size_t>(i) * 3 + 1] = c.g;
        values_[static_cast<size_t>(i) * 3 + 2] = c.b;
    }
    last_ = ramp.matchedColor(end * 2 + 1);
}

}  // namespace vazadar
