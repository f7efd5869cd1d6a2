#pragma once
// A typeface choice of the tiles and keys; stored by its raw value.
#include <array>
#include <optional>
#include <string_view>

namespace vazadar {

template <class E>
std::optional<E> fromString(std::string_view raw);

enum class TypefacePreset { googleSansFlex, googleSansFlexRounded, googleSansFlexCondensed, googleSansCode, inter, plusJakartaSans, ibmPlexSans, atkinsonHyperlegibleNext };

inline constexpr std::array<TypefacePreset, 8> typefacePresetAllCases{
    TypefacePreset::googleSansFlex,
    TypefacePreset::googleSansFlexRounded,
    TypefacePreset::googleSansFlexCondensed,
    TypefacePreset::googleSansCode,
    TypefacePreset::inter,
    TypefacePreset::plusJakartaSans,
    TypefacePreset::ibmPlexSans,
    TypefacePreset::atkinsonHyperlegibleNext,
};

constexpr std::string_view toString(TypefacePreset value) {
    switch (value) {
        case TypefacePreset::googleSansFlex: return "google-sans-flex";
        case TypefacePreset::googleSansFlexRounded: return "google-sans-flex-rounded";
        case TypefacePreset::googleSansFlexCondensed: return "google-sans-flex-condensed";
        case TypefacePreset::googleSansCode: return "google-sans-code";
        case TypefacePreset::inter: return "inter";
        case TypefacePreset::plusJakartaSans: return "plus-jakarta-sans";
        case TypefacePreset::ibmPlexSans: return "ibm-plex-sans";
        case TypefacePreset::atkinsonHyperlegibleNext: return "atkinson-hyperlegible-next";
    }
    return "google-sans-flex";
}

template <>
inline std::optional<TypefacePreset> fromString<TypefacePreset>(std::string_view raw) {
    for (TypefacePreset v : typefacePresetAllCases)
        if (toString(v) == raw) return v;
    return std::nullopt;
}

}  // namespace vazadar
