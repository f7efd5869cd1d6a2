#pragma once
// A typeface choice of the tiles and keys; stored by its raw value.
#include <string_view>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class TypefacePreset { googleSansFlex, googleSansFlexRounded, googleSansFlexCondensed, googleSansCode, inter, plusJakartaSans, ibmPlexSans, atkinsonHyperlegibleNext };

template <>
struct RawValueNames<TypefacePreset> {
    static constexpr std::string_view typeName = "TypefacePreset";
    static constexpr RawValueTable<TypefacePreset, 8> table{{
        {TypefacePreset::googleSansFlex, "google-sans-flex"},
        {TypefacePreset::googleSansFlexRounded, "google-sans-flex-rounded"},
        {TypefacePreset::googleSansFlexCondensed, "google-sans-flex-condensed"},
        {TypefacePreset::googleSansCode, "google-sans-code"},
        {TypefacePreset::inter, "inter"},
        {TypefacePreset::plusJakartaSans, "plus-jakarta-sans"},
        {TypefacePreset::ibmPlexSans, "ibm-plex-sans"},
        {TypefacePreset::atkinsonHyperlegibleNext, "atkinson-hyperlegible-next"},
    }};
};

inline constexpr auto typefacePresetAllCases = allCases<TypefacePreset>;

}  // namespace vazadar
