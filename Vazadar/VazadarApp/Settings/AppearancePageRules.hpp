#pragma once
// The Appearance settings page's rules: the choices of each control with their labels, the
// agent glyph behind two stored switches, picked state colours, the brightness read-out and the
// state legend.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/StateColours.hpp"
#include "VazadarContracts/Pad/KeyGlyphStyle.hpp"
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarContracts/Settings/ColourKeysBy.hpp"

namespace vazadar {

struct AppearancePageRules {
    AppearancePageRules() = delete;

    // Raw value and label.
    using Option = std::pair<std::string, std::string>;

    struct GlyphSwitches {
        bool keyGlyphs = true;
        bool providerAppIcons = true;
        bool operator==(const GlyphSwitches&) const = default;
    };

    static std::vector<Option> keyStyleOptions();
    static std::vector<Option> typefaceOptions();
    static std::vector<Option> colourKeysByOptions();
    static std::vector<Option> glyphOptions();
    static std::vector<Option> popoverLayoutOptions();

    // No glyph while `keyGlyphs` is off, whatever the other switch holds.
    static KeyGlyphStyle glyphStyle(GlyphSwitches stored);
    // Both switches, written every time.
    static GlyphSwitches glyphSwitches(KeyGlyphStyle style);

    // 0xRRGGBB of sRGB components in 0...1: each times 255, rounded half away from zero and
    // clamped to 0...255.
    static uint32_t colourValue(double red, double green, double blue);
    // The colours after picking `value` for the state `name`; none when nothing changes.
    static std::optional<StateColours> pick(const StateColours& current, std::string_view name, uint32_t value);

    // "80%": the brightness as a whole percentage.
    static std::string brightnessText(double brightness);

    // The twelve activities of the legend, three per row.
    static const std::array<SessionActivity, 12>& legendActivities();
    // The state colours while keys are coloured by state, else the default palette.
    static AdapterPaletteSpec legendPalette(ColourKeysBy colouring, const StateColours& colours);
    // The info hint: keys coloured by state with no glyph to tell agents apart.
    static bool noGlyphHintShown(ColourKeysBy colouring, KeyGlyphStyle glyphs);
    static std::string_view oneAlarmCaption(ColourKeysBy colouring);
};

}  // namespace vazadar
