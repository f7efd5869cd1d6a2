#include "Vazadar/VazadarApp/Popover/PagerOrbLook.hpp"

namespace vazadar {

namespace {

// Per channel (a + b + 1) / 2.
uint32_t midpoint(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
    return out;
}

}  // namespace

std::optional<PagerOrbLook> PagerOrbLook::make(SessionActivity activity, const OrbPalette& palette) {
    if (activity == SessionActivity::empty) return std::nullopt;
    auto it = palette.ramps.find(activity);
    if (it == palette.ramps.end() || it->second.size() < 3) return std::nullopt;
    const auto& ramp = it->second;
    const uint32_t l1 = ramp[ramp.size() - 1], l2 = ramp[ramp.size() - 2], l3 = ramp[ramp.size() - 3];
    PagerOrbLook look;
    look.core = l1;
    look.mid = l2;
    switch (activity) {
        case SessionActivity::idle:
        case SessionActivity::done:
        case SessionActivity::offline:
            look.kind = Kind::resting;
            look.glow = l2;
            look.breathes = false;
            return look;
        default: break;
    }
    look.kind = Kind::working;
    look.glow = l3;
    look.breathes = activity == SessionActivity::starting || isWorking(activity);
    return look;
}

std::vector<PagerOrbLook::GradientStop> PagerOrbLook::gradientStops() const {
    if (kind == Kind::resting) return {{core, 1.0, 0}, {mid, 0.7, 0.28}, {glow, 0.22, 0.58}, {glow, 0, 1}};
    return {{core, 1.0, 0},
            {midpoint(mid, core), 1.0, 0.16},
            {midpoint(glow, mid), 0.75, 0.3},
            {glow, 0.28, 0.55},
            {glow, 0, 1}};
}

}  // namespace vazadar
