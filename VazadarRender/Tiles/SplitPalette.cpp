#include "VazadarRender/Tiles/SplitPalette.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

uint32_t SplitPalette::mix(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = double((a >> shift) & 0xFF);
        const double cb = double((b >> shift) & 0xFF);
        const double v = std::clamp(std::round(ca + t * (cb - ca)), 0.0, 255.0);
        out |= static_cast<uint32_t>(std::isnan(v) ? 0.0 : v) << shift;
    }
    return out;
}

SplitPalette SplitPalette::make(const OrbPalette& palette) {
    auto accentOf = [&](SessionActivity activity) {
        auto it = palette.accent.find(activity);
        return it != palette.accent.end() ? it->second : palette.text;
    };
    SplitPalette p;
    p.ground = palette.bg;
    p.cardTop = mix(palette.bg, palette.text, 0.065);
    p.cardBottom = mix(palette.bg, palette.text, 0.03);
    p.ink = palette.text;
    p.dim = palette.textDim;
    p.faint = palette.textFaint;
    p.hair = palette.hair;
    p.accent = accentOf(SessionActivity::waitingQuestion);
    p.deny = accentOf(SessionActivity::error);
    p.picked = accentOf(SessionActivity::waitingQuestion);
    p.allow = allowColour;
    p.onFill = palette.bg;
    return p;
}

}  // namespace vazadar
