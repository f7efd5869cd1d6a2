#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "VazadarRender/Drawing/KeyGlyph.hpp"
#include "VazadarRender/RenderResources.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/vazadar-resources-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

struct Layout {
    Folder root;
    ResourceLocations where;
    fs::path appResources, exeDir, bundle;
    Layout() {
        appResources = root.path / "share" / "vazadar";
        exeDir = root.path / "bin";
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
    EXPECT_EQ(candidates[4], l.root.path / "Vazadar_VazadarPhoneRender.bundle");
    EXPECT_FALSE(PhoneRenderResourceBundle::bundle(l.where).has_value());
    fs::create_directories(l.exeDir / "Vazadar_VazadarPhoneRender.bundle");
    EXPECT_EQ(PhoneRenderResourceBundle::bundle(l.where), l.exeDir / "Vazadar_VazadarPhoneRender.bundle");
    fs::create_directories(l.bundle);
    EXPECT_EQ(PhoneRenderResourceBundle::bundle(l.where), l.bundle);
}

TEST(RenderResourcesTest, FontDirectoryNeedsBothRequiredFiles) {
    Layout l;
    write(l.appResources / "Fonts" / "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "x");
    write(l.bundle / "Fonts" / "GoogleSansFlex[GRAD,ROND,opsz,slnt,wdth,wght].ttf", "x");
    write(l.bundle / "Fonts" / "GoogleSansCode[wght].ttf", "x");
    EXPECT_FALSE(RenderResources::hasShippedFonts(l.appResources / "Fonts"));
    EXPECT_EQ(RenderResources::fontDirectory(l.where), l.bundle / "Fonts");
    fs::remove_all(l.bundle);
    EXPECT_EQ(RenderResources::fontDirectory(l.where), l.appResources / "Fonts");  // returned anyway
    write(l.appResources / "Fonts" / "GoogleSansCode[wght].ttf", "x");
    EXPECT_TRUE(RenderResources::hasShippedFonts(l.appResources / "Fonts"));
}

TEST(RenderResourcesTest, IconsPreferTheApplicationsOwn) {
    Layout l;
    write(l.appResources / "Icons" / "codex.png", "main");
    write(l.bundle / "Icons" / "codex.png", "bundle");
    write(l.bundle / "Icons" / "zcode.png", "bundle-z");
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
