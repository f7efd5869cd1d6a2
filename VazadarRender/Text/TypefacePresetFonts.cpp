#include "VazadarRender/Text/TypefacePresetFonts.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

struct PresetRow {
    std::string_view raw, display, family, file, licence;
};

const PresetRow& row(TypefacePreset preset) {
    static const PresetRow rows[] = {
        {"google-sans-flex", "Google Sans Flex", "Google Sans Flex", "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf",
         "OFL-GoogleSansFlex.txt"},
        {"google-sans-flex-rounded", "Google Sans Flex Rounded", "Google Sans Flex",
         "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "OFL-GoogleSansFlex.txt"},
        {"google-sans-flex-condensed", "Google Sans Flex Condensed", "Google Sans Flex",
         "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "OFL-GoogleSansFlex.txt"},
        {"google-sans-code", "Google Sans Code", "Google Sans Code", "GoogleSansCode[wght].ttf", "OFL-GoogleSansCode.txt"},
        {"inter", "Inter", "Inter", "Inter[opsz,wght].ttf", "OFL-Inter.txt"},
        {"plus-jakarta-sans", "Plus Jakarta Sans", "Plus Jakarta Sans", "PlusJakartaSans[wght].ttf",
         "OFL-PlusJakartaSans.txt"},
        {"ibm-plex-sans", "IBM Plex Sans", "IBM Plex Sans", "IBMPlexSans[wdth,wght].ttf", "OFL-IBMPlexSans.txt"},
        {"atkinson-hyperlegible-next", "Atkinson Hyperlegible Next", "Atkinson Hyperlegible Next",
         "AtkinsonHyperlegibleNext[wght].ttf", "OFL-AtkinsonHyperlegibleNext.txt"},
    };
    return rows[static_cast<size_t>(preset)];
}

double clampTo(double value, double lower, double upper) { return std::max(std::min(value, upper), lower); }

}  // namespace

std::string_view displayName(TypefacePreset preset) { return row(preset).display; }
std::string_view familyName(TypefacePreset preset) { return row(preset).family; }
std::string_view fontFile(TypefacePreset preset) { return row(preset).file; }
std::string_view licenseFile(TypefacePreset preset) { return row(preset).licence; }

uint32_t axisNumber(std::string_view tag) { return fourCharCode(tag); }

std::map<uint32_t, double> variationAxes(TypefacePreset preset, double size, double weight) {
    const uint32_t wght = axisNumber("wght"), opsz = axisNumber("opsz"), rond = axisNumber("ROND"),
                   wdth = axisNumber("wdth");
    switch (preset) {
        case TypefacePreset::googleSansFlex:
            return {{wght, clampTo(weight, 1, 1000)}, {opsz, clampTo(size, 6, 144)}, {rond, 0}, {wdth, 100}};
        case TypefacePreset::googleSansFlexRounded:
            return {{wght, clampTo(weight, 1, 1000)}, {opsz, clampTo(size, 6, 144)}, {rond, 100}, {wdth, 100}};
        case TypefacePreset::googleSansFlexCondensed:
            return {{wght, clampTo(weight, 1, 1000)}, {opsz, clampTo(size, 6, 144)}, {rond, 0}, {wdth, 85}};
        case TypefacePreset::googleSansCode:
            return {{wght, clampTo(weight, 300, 800)}};
        case TypefacePreset::inter:
            return {{wght, clampTo(weight, 100, 900)}, {opsz, clampTo(size, 14, 32)}};
        case TypefacePreset::plusJakartaSans:
            return {{wght, clampTo(weight, 200, 800)}};
        case TypefacePreset::ibmPlexSans:
            return {{wght, clampTo(weight, 100, 700)}, {wdth, 100}};
        case TypefacePreset::atkinsonHyperlegibleNext:
            return {{wght, clampTo(weight, 200, 800)}};
    }
    return {};
}

std::optional<FontRef> presetFont(TypefacePreset preset, double size, double weight) {
    auto axes = variationAxes(preset, size, weight);
    Font::Axes list(axes.begin(), axes.end());
    double w = std::isfinite(weight) ? clampTo(weight, 100, 1000) : 400;
    FontRef font = Font::make(std::string(familyName(preset)), size, saturatingIntegerCast<int>(std::round(w)), list);
    if (font->loadedFamily() != familyName(preset)) return std::nullopt;
    return font;
}

FontRef presetOrSystemFont(TypefacePreset preset, bool fixedPitch, double size, double weight) {
    if (auto font = presetFont(preset, size, weight)) return *font;
    return FontSet::systemFont(fixedPitch, size, weight);
}

}  // namespace vazadar
