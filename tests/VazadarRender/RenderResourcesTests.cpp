#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

using testing::writeFile;

struct Layout {
    testing::TempFolder root{"vazadar-resources"};
    ResourceLocations where;
    fs::path appResources, exeDir, bundle;
    Layout() {
        appResources = root.path() / "share" / "vazadar";
        exeDir = root.path() / "bin";
        bundle = appResources / "Vazadar_VazadarPhoneRender.bundle";
        fs::create_directories(appResources);
        fs::create_directories(exeDir);
        where = ResourceLocations{appResources, exeDir, appResources, exeDir};
    }
};

TEST(RenderResourcesTest, BundleCandidatesInOrder) {
    Layout l;
    auto candidates = PhoneRenderResourceBundle::candidateURLs(l.where);
    ASSERT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates[0], l.bundle);
    EXPECT_EQ(candidates[1], l.exeDir / "Vazadar_VazadarPhoneRender.bundle");
    EXPECT_EQ(candidates[4], l.root.path() / "Vazadar_VazadarPhoneRender.bundle");
    EXPECT_FALSE(PhoneRenderResourceBundle::bundle(l.where).has_value());
    fs::create_directories(l.exeDir / "Vazadar_VazadarPhoneRender.bundle");
    EXPECT_EQ(PhoneRenderResourceBundle::bundle(l.where), l.exeDir / "Vazadar_VazadarPhoneRender.bundle");
    fs::create_directories(l.bundle);
    EXPECT_EQ(PhoneRenderResourceBundle::bundle(l.where), l.bundle);
}

TEST(RenderResourcesTest, FontDirectoryNeedsBothRequiredFiles) {
    Layout l;
    writeFile(l.appResources / "Fonts" / "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "x");
    writeFile(l.bundle / "Fonts" / "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "x");
    writeFile(l.bundle / "Fonts" / "GoogleSansCode[wght].ttf", "x");
    EXPECT_FALSE(RenderResources::hasShippedFonts(l.appResources / "Fonts"));
    EXPECT_EQ(RenderResources::fontDirectory(l.where), l.bundle / "Fonts");
    fs::remove_all(l.bundle);
    EXPECT_EQ(RenderResources::fontDirectory(l.where), l.appResources / "Fonts");  // returned anyway
    writeFile(l.appResources / "Fonts" / "GoogleSansCode[wght].ttf", "x");
    EXPECT_TRUE(RenderResources::hasShippedFonts(l.appResources / "Fonts"));
}

// The fonts that travel with the program win: installed beside bin/, or staged in the build tree.
TEST(RenderResourcesTest, FontsBesideTheProgramComeFirst) {
    Layout l;
    for (const auto& folder : {l.bundle / "Fonts", l.root.path() / "stage" / "share" / "vazadar" / "fonts"})
        for (auto name : RenderResources::requiredFontFiles) writeFile(folder / std::string(name), "x");
    const fs::path staged = l.root.path() / "stage" / "share" / "vazadar" / "fonts";
    EXPECT_EQ(RenderResources::fontDirectory(l.where), staged);
    const fs::path installed = l.appResources / "fonts";
    writeFile(installed / std::string(RenderResources::requiredFontFiles[0]), "x");
    EXPECT_EQ(RenderResources::fontDirectory(l.where), staged);  // an incomplete folder is passed over
    writeFile(installed / std::string(RenderResources::requiredFontFiles[1]), "x");
    EXPECT_EQ(RenderResources::fontDirectory(l.where), installed);
}

TEST(RenderResourcesTest, IconsPreferTheApplicationsOwn) {
    Layout l;
    writeFile(l.appResources / "Icons" / "codex.png", "main");
    writeFile(l.bundle / "Icons" / "codex.png", "bundle");
    writeFile(l.bundle / "Icons" / "zcode.png", "bundle-z");
    EXPECT_EQ(RenderResources::iconPNG("codex", l.where), "main");
    EXPECT_EQ(RenderResources::iconPNG("zcode", l.where), "bundle-z");
    EXPECT_FALSE(RenderResources::iconPNG("kimi-code", l.where).has_value());
    auto icons = RenderResources::providerIconPNGs(l.where);
    EXPECT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons.at(AgentKind::codex), (std::vector<uint8_t>{'m', 'a', 'i', 'n'}));
}

TEST(RenderResourcesTest, ShippedProviderIconsAreValidMarks) {
    ResourceLocations where{fs::path(VAZADAR_SOURCE_DIR) / "resources", fs::path("/nonexistent"), std::nullopt,
                            fs::path("/nonexistent")};
    auto pngs = RenderResources::providerIconPNGs(where);
    ASSERT_EQ(pngs.size(), 5u);
    for (const auto& kind : AgentKind::builtIns()) EXPECT_TRUE(pngs.count(kind)) << kind.rawValue;
    auto marks = KeyGlyph::icons(pngs);
    EXPECT_EQ(marks.size(), 5u);
    for (const auto& [kind, mark] : marks) {
        EXPECT_EQ(mark.iconValue()->width(), 56) << kind.rawValue;
        EXPECT_LE(mark.iconValue()->png().size(), KeyGlyph::iconByteLimit);
    }
}

}  // namespace
}  // namespace vazadar
