#include "VazadarRender/Orb/RampTable.hpp"

#include <algorithm>

namespace vazadar {

RampTable::RampTable(const Ramp& ramp) {
    // Past the last stop (and the last working stop) the colour no longer changes.
    float end = ramp.pos.empty() ? 0.0f : ramp.pos.back();
    if (!ramp.workingStops.empty()) end = std::max(end, ramp.workingStops.back().first);
    if (!(end > 0)) end = 1;
    scale_ = static_cast<float>(steps) / end;
    auto color4 = [](LinearRGB c) { return Color4{c.r, c.g, c.b, 0}; };
    zero_ = color4(ramp.matchedColor(0));
    values_.resize(static_cast<size_t>(steps + 1));
    for (int i = 0; i <= steps; ++i)
        values_[static_cast<size_t>(i)] =
            color4(i == 0 ? ramp.matchedColor(end * 1e-9f) : ramp.matchedColor(static_cast<float>(i) / scale_));
    last_ = color4(ramp.matchedColor(end * 2 + 1));
    values_.insert(values_.end(), {last_, last_, zero_, zero_});
}

}  // namespace vazadar
