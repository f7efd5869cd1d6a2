#pragma once
// Agent palettes for the windows (through the shared palette cache) and their chip colours
// on a theme.
#include <QColor>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

struct Theme;

struct KitPalettes {
    KitPalettes() = delete;
    static const OrbPalette& palette(const AdapterPaletteSpec& spec);
    // The activity's tag colour of the theme's set, else the theme's faint colour.
    static QColor chipTagColour(const OrbPalette& palette, SessionActivity activity, const Theme& theme);
    static QColor thinkingTagColour(const OrbPalette& palette, const Theme& theme) {
        return chipTagColour(palette, SessionActivity::thinking, theme);
    }
    static QColor waitingTagColour(const OrbPalette& palette, const Theme& theme) {
        return chipTagColour(palette, SessionActivity::waitingPermission, theme);
    }
    // The activity's chip glow.
    static QColor chipGlow(const OrbPalette& palette, SessionActivity activity);
    // A bright colour of an activity's ramp.
    static QColor rampTop(const OrbPalette& palette, SessionActivity activity);
    static QColor colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
};

}  // namespace vazadar
