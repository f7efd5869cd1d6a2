#pragma once
// The kit's memo of agent palettes, keyed by palette spec. Main thread only.
#include <QColor>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

struct Theme;

struct KitPalettes {
    KitPalettes() = delete;
    static const OrbPalette& palette(const AdapterPaletteSpec& spec);
    // The colour of a thinking session's tag on the theme.
    static QColor thinkingTagColour(const OrbPalette& palette, const Theme& theme);
    // A bright colour of an activity's ramp.
    static QColor rampTop(const OrbPalette& palette, SessionActivity activity);
    static QColor colour(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
};

}  // namespace vazadar
