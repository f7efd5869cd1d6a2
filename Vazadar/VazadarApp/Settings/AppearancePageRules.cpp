#include "Vazadar/VazadarApp/Settings/AppearancePageRules.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Settings/PopoverLayoutPreference.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"

namespace vazadar {

std::vector<AppearancePageRules::Option> AppearancePageRules::keyStyleOptions() {
    std::vector<Option> options{{"frosted", std::string(displayName(KeypadTheme::frosted))}};
    for (auto theme : characterThemes())
        options.emplace_back(std::string(toString(theme)), std::string(displayName(theme)));
    return options;
}

std::vector<AppearancePageRules::Option> AppearancePageRules::typefaceOptions() {
    std::vector<Option> options;
    for (auto preset : typefacePresetAllCases)
        options.emplace_back(std::string(toString(preset)), std::string(displayName(preset)));
    return options;
}

std::vector<AppearancePageRules::Option> AppearancePageRules::colourKeysByOptions() {
    return {{"agent", "Agent"}, {"state", "State"}};
}

std::vector<AppearancePageRules::Option> AppearancePageRules::glyphOptions() {
    return {{"none", "None"}, {"initials", "Initials"}, {"app-icons", "App icons"}};
}

std::vector<AppearancePageRules::Option> AppearancePageRules::popoverLayoutOptions() {
    return {{"automatic", "Automatic"},
            {"keypad", "Keypad 3\u00D73"},
            {"portrait", "Vertical 2\u00D74"},
            {"landscape", "Landscape 4\u00D72"},
            {"list", "List"}};
}

KeyGlyphStyle AppearancePageRules::glyphStyle(GlyphSwitches stored) {
    if (!stored.keyGlyphs) return KeyGlyphStyle::none;
    return stored.providerAppIcons ? KeyGlyphStyle::appIcons : KeyGlyphStyle::initials;
}

AppearancePageRules::GlyphSwitches AppearancePageRules::glyphSwitches(KeyGlyphStyle style) {
    return {style != KeyGlyphStyle::none, style == KeyGlyphStyle::appIcons};
}

uint32_t AppearancePageRules::colourValue(double red, double green, double blue) {
    const auto byte = [](double component) -> uint32_t {
        const double rounded = std::round(component * 255);  // halves away from zero
        if (!(rounded > 0)) return 0;
        return uint32_t(std::min(rounded, 255.0));
    };
    return byte(red) << 16 | byte(green) << 8 | byte(blue);
}

std::optional<StateColours> AppearancePageRules::pick(const StateColours& current, std::string_view name,
                                                      uint32_t value) {
    StateColours next = current;
    if (name == "done") next.done = value;
    else if (name == "working") next.working = value;
    else if (name == "waiting") next.waiting = value;
    else if (name == "idle") next.idle = value;
    else return std::nullopt;
    if (next == current) return std::nullopt;
    return next;
}

std::string AppearancePageRules::brightnessText(double brightness) {
    return fmt::format("{:.0f}%", brightness * 100);
}

const std::array<SessionActivity, 12>& AppearancePageRules::legendActivities() {
    using A = SessionActivity;
    static constexpr std::array<SessionActivity, 12> activities{
        A::thinking, A::tool,  A::streaming,  A::waitingPermission, A::waitingQuestion, A::done,
        A::error,    A::compacting, A::idle, A::starting,          A::offline,         A::empty};
    return activities;
}

AdapterPaletteSpec AppearancePageRules::legendPalette(ColourKeysBy colouring, const StateColours& colours) {
    return colouring == ColourKeysBy::state ? AdapterPaletteSpec::fromStateColours(colours)
                                            : AdapterPaletteSpec::claudeCode;
}

bool AppearancePageRules::noGlyphHintShown(ColourKeysBy colouring, KeyGlyphStyle glyphs) {
    return colouring == ColourKeysBy::state && glyphs == KeyGlyphStyle::none;
}

std::string_view AppearancePageRules::oneAlarmCaption(ColourKeysBy colouring) {
    return colouring == ColourKeysBy::state
               ? "With Colour keys by State, waiting keys use your Waiting for you colour."
               : "A session that waits for you glows the same colour, whichever agent runs it.";
}

}  // namespace vazadar
