#pragma once
// What each typeface preset is made of: a family, a font file, a licence and axis values.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "VazadarRender/Text/Font.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"

namespace vazadar {

std::string_view displayName(TypefacePreset preset);
std::string_view familyName(TypefacePreset preset);
std::string_view fontFile(TypefacePreset preset);
std::string_view licenseFile(TypefacePreset preset);

namespace typeface {
// The six distinct font files; the first two are required.
inline constexpr std::array<std::string_view, 6> shippedFontFiles{
    "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "GoogleSansCode[wght].ttf", "Inter[opsz,wght].ttf",
    "PlusJakartaSans[wght].ttf", "IBMPlexSans[wdth,wght].ttf", "AtkinsonHyperlegibleNext[wght].ttf",
};
inline constexpr std::array<std::string_view, 6> licenseFiles{
    "OFL-AtkinsonHyperlegibleNext.txt", "OFL-GoogleSansCode.txt", "OFL-GoogleSansFlex.txt",
    "OFL-IBMPlexSans.txt", "OFL-Inter.txt", "OFL-PlusJakartaSans.txt",
};
}  // namespace typeface

// The axis number of a tag (four-character code, first byte most significant).
uint32_t axisNumber(std::string_view tag);

// Axis number to value for a size in points and a weight on the 100...1000 scale.
std::map<uint32_t, double> variationAxes(TypefacePreset preset, double size, double weight);

// The preset's font, or nothing when the font that comes back is of another family.
std::optional<FontRef> presetFont(TypefacePreset preset, double size, double weight);

// The preset's font, else the system font with the weight trait.
FontRef presetOrSystemFont(TypefacePreset preset, bool fixedPitch, double size, double weight);

}  // namespace vazadar
