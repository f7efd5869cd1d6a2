#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"

#include "Vazadar/VazadarApp/Settings/ChipColours.hpp"
#include "Vazadar/VazadarApp/Settings/OrbPaletteCache.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

const OrbPalette& KitPalettes::palette(const AdapterPaletteSpec& spec) {
    // The cache keeps every palette for its whole life.
    return *OrbPaletteCache::shared().palette(spec);
}

QColor KitPalettes::chipTagColour(const OrbPalette& palette, SessionActivity activity, const Theme& theme) {
    if (auto tag = ChipColours::tag(palette, activity, theme.isDark)) return colour(*tag);
    return theme.faint;
}

QColor KitPalettes::chipGlow(const OrbPalette& palette, SessionActivity activity) {
    return colour(ChipColours::glow(palette, activity));
}

QColor KitPalettes::rampTop(const OrbPalette& palette, SessionActivity activity) {
    const auto found = palette.ramps.find(activity);
    if (found == palette.ramps.end() || found->second.empty()) return colour(palette.textDim);
    // Two thirds up the ramp: bright, still clearly coloured.
    return colour(found->second[found->second.size() * 2 / 3]);
}

}  // namespace vazadar
