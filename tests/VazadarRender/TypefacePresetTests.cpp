#include <gtest/gtest.h>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {
namespace {

TEST(TypefacePresetTest, TableColumns) {
    EXPECT_FALSE(fromString<TypefacePreset>("Inter").has_value());
    EXPECT_EQ(fromString<TypefacePreset>("inter"), TypefacePreset::inter);
    EXPECT_EQ(displayName(TypefacePreset::googleSansFlexRounded), "Google Sans Flex Rounded");
    EXPECT_EQ(familyName(TypefacePreset::googleSansFlexCondensed), "Google Sans Flex");
    EXPECT_EQ(fontFile(TypefacePreset::ibmPlexSans), "IBMPlexSans[wdth,wght].ttf");
    EXPECT_EQ(licenseFile(TypefacePreset::atkinsonHyperlegibleNext), "OFL-AtkinsonHyperlegibleNext.txt");
    // Every preset's file is one of the shipped files.
    for (TypefacePreset p : typefacePresetAllCases) {
        EXPECT_NE(std::find(typeface::shippedFontFiles.begin(), typeface::shippedFontFiles.end(), fontFile(p)),
                  typeface::shippedFontFiles.end());
        EXPECT_NE(std::find(typeface::licenseFiles.begin(), typeface::licenseFiles.end(), licenseFile(p)),
                  typeface::licenseFiles.end());
    }
}

TEST(TypefacePresetTest, VariationAxes) {
    const uint32_t wght = fourCharCode("wght"), opsz = fourCharCode("opsz"), rond = fourCharCode("ROND"),
                   wdth = fourCharCode("wdth");
    EXPECT_EQ(axisNumber("wght"), 0x77676874u);
    auto condensed = variationAxes(TypefacePreset::googleSansFlexCondensed, 200, 50);
    EXPECT_EQ(condensed, (std::map<uint32_t, double>{{opsz, 144}, {wght, 50}, {rond, 0}, {wdth, 85}}));
    EXPECT_EQ(variationAxes(TypefacePreset::googleSansFlexRounded, 3, 2000).at(rond), 100);
    EXPECT_EQ(variationAxes(TypefacePreset::googleSansFlexRounded, 3, 2000).at(opsz), 6);
    EXPECT_EQ(variationAxes(TypefacePreset::googleSansFlexRounded, 3, 2000).at(wght), 1000);
    EXPECT_EQ(variationAxes(TypefacePreset::inter, 11, 400).at(opsz), 14);
    EXPECT_EQ(variationAxes(TypefacePreset::googleSansCode, 12, 900), (std::map<uint32_t, double>{{wght, 800}}));
    EXPECT_EQ(variationAxes(TypefacePreset::googleSansCode, 12, 100).at(wght), 300);
    EXPECT_EQ(variationAxes(TypefacePreset::ibmPlexSans, 12, 900), (std::map<uint32_t, double>{{wght, 700}, {wdth, 100}}));
    EXPECT_EQ(variationAxes(TypefacePreset::plusJakartaSans, 12, 100).at(wght), 200);
    EXPECT_EQ(variationAxes(TypefacePreset::atkinsonHyperlegibleNext, 12, 900).at(wght), 800);
}

TEST(TypefacePresetTest, JSONIsTheRawValue) {
    auto decoded = decodeJSON<TypefacePreset>("\"plus-jakarta-sans\"");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, TypefacePreset::plusJakartaSans);
    EXPECT_EQ(encodeJSON(TypefacePreset::ibmPlexSans).value(), "\"ibm-plex-sans\"");
    auto bad = decodeJSON<TypefacePreset>("\"Inter\"");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind, DecodeError::Kind::dataCorrupted);
    EXPECT_FALSE(decodeJSON<TypefacePreset>("3").has_value());
}

TEST(TypefacePresetTest, UnregisteredFamilyGivesTheSystemFont) {
    // Only meaningful in a process that has not registered the shipped fonts (ctest runs
    // each test alone).
    if (presetFont(TypefacePreset::inter, 13, 600).has_value()) GTEST_SKIP() << "Inter is registered in this process";
    FontRef font = presetOrSystemFont(TypefacePreset::inter, false, 13, 600);
    EXPECT_EQ(font->requestedFamily(), "sans-serif");
    EXPECT_EQ(font->weight(), 600);
    EXPECT_EQ(presetOrSystemFont(TypefacePreset::inter, true, 13, 500)->requestedFamily(), "monospace");
    EXPECT_EQ(presetOrSystemFont(TypefacePreset::inter, true, 13, 500)->weight(), 500);
}

}  // namespace
}  // namespace vazadar
