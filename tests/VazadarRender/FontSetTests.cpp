#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnvironment;
using testing::TempFolder;

void touch(const fs::path& p) { testing::writeFile(p, "x"); }

TEST(FontSetTest, ShippedFontsLoadUnderTheirOwnFamilies) {
    const FontSet& fonts = test::shippedFonts();
    ASSERT_TRUE(fonts.isBundled) << "the shipped fonts were not found: run scripts/install-deps";
    EXPECT_TRUE(fonts.usesFixedAdvance);
    EXPECT_EQ(fonts.name->loadedFamily(), "Google Sans Flex");
    EXPECT_EQ(fonts.hubBig->loadedFamily(), "Google Sans Flex");
    EXPECT_EQ(fonts.mono->loadedFamily(), "Google Sans Code");
    EXPECT_EQ(fonts.focusStream->loadedFamily(), "Google Sans Code");
    EXPECT_TRUE(fonts.mono->isFixedPitch());
    // Every preset's family must resolve to itself, never to a fallback.
    for (TypefacePreset preset : typefacePresetAllCases) {
        auto font = presetFont(preset, 13, 600);
        ASSERT_TRUE(font.has_value()) << toString(preset);
        EXPECT_EQ((*font)->loadedFamily(), familyName(preset));
    }
}

TEST(FontSetTest, RoleSizesWeightsAndAdvances) {
    const FontSet& fonts = test::shippedFonts();
    struct Row {
        FontRef font;
        double size;
        int weight;
    } rows[] = {
        {fonts.name, 15, 600},          {fonts.head, 14.5, 600},        {fonts.mono, 12, 400},
        {fonts.monoMed, 13, 500},       {fonts.stream, 13.5, 400},      {fonts.hubBig, 36, 500},
        {fonts.hubSmall, 13, 500},      {fonts.hubTight, 12, 500},      {fonts.hubCount, 11, 500},
        {fonts.hubFloor, 10.5, 500},    {fonts.focusName, 19, 600},     {fonts.focusBig, 24, 500},
        {fonts.focusHead, 19, 600},     {fonts.focusTimer, 20, 500},    {fonts.focusStream, 14.5, 400},
        {fonts.glyph, 12, 700},         {fonts.questionDigit, 12, 600}, {fonts.questionBadge, 17, 700},
        {fonts.questionBadgeRO, 22, 700},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.font->size(), row.size);
        EXPECT_EQ(row.font->weight(), row.weight);
    }
    EXPECT_DOUBLE_EQ(fonts.monoAdvance, TextLines::measuredWidth("0000000000", fonts.mono) / 10);
    EXPECT_GT(fonts.monoAdvance, 5);
    EXPECT_LT(fonts.monoAdvance, 10);
    // A monospaced face: ten digits measure ten advances, and so do ten letters.
    EXPECT_NEAR(TextLines::measuredWidth("iiiiiiiiii", fonts.mono), 10 * fonts.monoAdvance, 0.01);
    EXPECT_NEAR(fonts.streamAdvance / fonts.monoAdvance, 13.5 / 12, 0.01);
}

TEST(FontSetTest, WeightAxisChangesTheFace) {
    double light = TextLines::measuredWidth("Thinking hard", FontSet::googleSansFlex(15, 200));
    double heavy = TextLines::measuredWidth("Thinking hard", FontSet::googleSansFlex(15, 900));
    EXPECT_GT(heavy, light + 3);
    // Widths are exact and repeatable (no hinting of metrics).
    EXPECT_EQ(TextLines::measuredWidth("Thinking hard", test::shippedFonts().name),
              TextLines::measuredWidth("Thinking hard", test::shippedFonts().name));
}

TEST(FontSetTest, SearchDirectoriesOrder) {
    TempFolder preferred, fromEnv;
    ScopedEnvironment env("VAZADAR_FONT_DIR", fromEnv.string());
    ScopedEnvironment env2("VAZADAR_FONTS_DIR", std::nullopt);
    auto dirs = FontSet::searchDirectories(preferred.path());
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], preferred.path());
    EXPECT_EQ(dirs[1], fromEnv.path());
    {
        ScopedEnvironment empty("VAZADAR_FONT_DIR", "");
        auto none = FontSet::searchDirectories(std::nullopt);
        for (const auto& d : none) EXPECT_NE(d, fs::path(""));
        EXPECT_TRUE(std::find(none.begin(), none.end(), fromEnv.path()) == none.end());
    }
}

TEST(FontSetTest, RegistrationPicksTheFirstFolderWithBothRequiredFiles) {
    TempFolder onlyFlex, both;
    touch(onlyFlex.path() / "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf");
    touch(onlyFlex.path() / "Inter[opsz,wght].ttf");
    auto cache = fontCacheDirectory();
    ASSERT_TRUE(cache.has_value());
    for (auto name : {"GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "GoogleSansCode[wght].ttf"}) {
        fs::copy_file(*cache / name, both.path() / name);
    }
    {
        ScopedEnvironment env("VAZADAR_FONT_DIR", both.string());
        EXPECT_EQ(FontSet::registerFonts(onlyFlex.path()), both.path());
    }
    // The preferred folder wins over the environment when both qualify.
    ScopedEnvironment env("VAZADAR_FONT_DIR", cache->string());
    EXPECT_EQ(FontSet::registerFonts(both.path()), both.path());
    // Registering again is harmless.
    EXPECT_EQ(FontSet::registerFonts(both.path()), both.path());
}

TEST(FontSetTest, NoFontsMeansSystemFontsEverywhere) {
    TempFolder empty;
    ScopedEnvironment noCache("VAZADAR_FONT_CACHE", empty.string());
    ScopedEnvironment noDir("VAZADAR_FONT_DIR", std::nullopt);
    ScopedEnvironment noDirs("VAZADAR_FONTS_DIR", std::nullopt);
    if (RenderResources::hasShippedFonts(RenderResources::fontDirectory())) GTEST_SKIP() << "fonts staged in resources";
    EXPECT_FALSE(FontSet::registerFonts(std::nullopt).has_value());
    FontSet fonts(std::nullopt, std::nullopt);
    EXPECT_FALSE(fonts.isBundled);
    EXPECT_TRUE(fonts.usesFixedAdvance);
    EXPECT_EQ(fonts.name->requestedFamily(), "sans-serif");
    EXPECT_EQ(fonts.mono->requestedFamily(), "monospace");
    EXPECT_EQ(fonts.name->weight(), 600);
    EXPECT_EQ(fonts.monoMed->weight(), 500);
    EXPECT_EQ(fonts.mono->weight(), 400);
    FontSet code(std::nullopt, TypefacePreset::googleSansCode);
    EXPECT_FALSE(code.isBundled);
    EXPECT_TRUE(code.usesFixedAdvance);
    EXPECT_EQ(code.mono->requestedFamily(), "monospace");
    FontSet inter(std::nullopt, TypefacePreset::inter);
    EXPECT_FALSE(inter.usesFixedAdvance);
}

TEST(FontSetTest, PresetFontSetsUseThePresetFamily) {
    FontSet inter(std::nullopt, TypefacePreset::inter);
    EXPECT_TRUE(inter.isBundled);
    EXPECT_FALSE(inter.usesFixedAdvance);
    EXPECT_EQ(inter.name->loadedFamily(), "Inter");
    EXPECT_EQ(inter.mono->loadedFamily(), "Inter");
    FontSet code(std::nullopt, TypefacePreset::googleSansCode);
    EXPECT_TRUE(code.usesFixedAdvance);
    EXPECT_EQ(code.name->loadedFamily(), "Google Sans Code");
}

}  // namespace
}  // namespace vazadar
