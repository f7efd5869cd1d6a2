#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "VazadarRender/RenderResources.hpp"
#include "VazadarRender/Text/TypefacePresetFonts.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A folder with the shipped Google Sans Code under a capital extension and a corrupt font. One
// folder serves the whole process: Qt keeps a registered file's family, so deleting the file
// under it would leave later tests resolving that family to nothing.
struct FontFolder {
    TempFolder& folder = shared();
    bool ready = fs::exists(folder / "GoogleSansCode.TTF");

    static TempFolder& shared() {
        static TempFolder made{"vzfonts"};
        static const bool filled = [] {
            if (auto cache = fontCacheDirectory()) {
                std::error_code ec;
                fs::copy_file(*cache / "GoogleSansCode[wght].ttf", made / "GoogleSansCode.TTF", ec);
            }
            testing::writeFile(made / "corrupt.ttf", "not a font at all");
            return true;
        }();
        (void)filled;
        return made;
    }
};

struct Recorder {
    std::vector<std::string> lines;
    AppFontRegistry::Logger logger() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
};

TEST(AppFonts, RegistersRealFontsAndLogsTheCorruptOne) {
    testing::qtTestApplication();
    FontFolder fonts;
    ASSERT_TRUE(fonts.ready) << "the shipped fonts were not found: run scripts/install-deps";
    Recorder log;
    AppFonts appFonts(std::make_shared<AppFontRegistry>(), log.logger());
    appFonts.registerBundledFonts({fonts.folder.path() / "missing", fonts.folder.path()}, std::string("no-such-face"));

    EXPECT_EQ(appFonts.registry()->registeredFontFiles(), std::vector<fs::path>{fonts.folder / "GoogleSansCode.TTF"});
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("font: could not register corrupt.ttf: ")) << log.lines[0];
    EXPECT_TRUE(log.lines[1].starts_with("fonts: ui=")) << log.lines[1];
    EXPECT_TRUE(log.lines[1].ends_with(" mono=Google Sans Code preset=google-sans-flex (1 files)")) << log.lines[1];
    EXPECT_EQ(appFonts.preset(), TypefacePreset::googleSansFlex);
    EXPECT_EQ(appFonts.monoFamily(), QStringLiteral("Google Sans Code"));

    // Again: nothing new, and only the corrupt file is tried (and logged) again.
    log.lines.clear();
    appFonts.registerBundledFonts({fonts.folder.path()}, std::string("google-sans-code"));
    EXPECT_EQ(appFonts.registry()->registeredCount(), 1);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].starts_with("font: could not register corrupt.ttf"));
    EXPECT_EQ(appFonts.preset(), TypefacePreset::googleSansCode);

    const QFont code = appFonts.font(13, QFont::Bold);
    EXPECT_EQ(QFontInfo(code).family(), QStringLiteral("Google Sans Code"));
    EXPECT_EQ(code.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(appFonts.monoDigitFont(11, QFont::Medium)).family(), QStringLiteral("Google Sans Code"));
}

TEST(AppFonts, CacheEmptiesWholeAtItsLimitAndKeysByStandardWeight) {
    testing::qtTestApplication();
    FontFolder fonts;
    ASSERT_TRUE(fonts.ready);
    AppFonts appFonts(std::make_shared<AppFontRegistry>(), {});
    appFonts.registerBundledFonts({fonts.folder.path()}, std::string("google-sans-code"));
    for (size_t i = 0; i < AppFonts::cacheLimit; ++i) appFonts.font(8 + double(i) / 4, QFont::Normal);
    EXPECT_EQ(appFonts.cacheCount(), AppFonts::cacheLimit);
    appFonts.font(8, QFont::Normal);  // a hit
    EXPECT_EQ(appFonts.cacheCount(), AppFonts::cacheLimit);
    appFonts.font(200, QFont::Normal);
    EXPECT_EQ(appFonts.cacheCount(), 1u);
    // A weight off the table shares the key of 400.
    appFonts.font(200, QFont::Weight(450));
    EXPECT_EQ(appFonts.cacheCount(), 1u);
}

TEST(AppFonts, PresetThatCannotBeMadeFallsBackToTheRequestedWeight) {
    testing::qtTestApplication();
    AppFonts appFonts(std::make_shared<AppFontRegistry>(), {});
    const auto name = familyName(TypefacePreset::plusJakartaSans);
    if (QFontDatabase::families().contains(QString::fromUtf8(name.data(), qsizetype(name.size()))))
        GTEST_SKIP() << "an earlier test in this process registered the face";
    appFonts.setPreset(TypefacePreset::plusJakartaSans);
    const QFont font = appFonts.font(12, QFont::Weight(450));
    EXPECT_EQ(font.weight(), 450);
    EXPECT_EQ(appFonts.cacheCount(), 0u);
}

TEST(AppFonts, WeightTable) {
    const std::pair<int, int> cases[] = {{100, 100}, {200, 200}, {300, 300}, {400, 400}, {500, 500}, {600, 600},
                                         {700, 700}, {800, 800}, {900, 900}, {450, 400}, {1, 400},   {1000, 400}};
    for (auto [weight, expected] : cases) EXPECT_EQ(AppFonts::numericWeight(weight), expected) << weight;
}

TEST(AppFonts, FamilyChoice) {
    struct Case {
        QStringList families;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{"Google Sans", "Google Sans Flex 18pt", "Google Sans Flex"}, "Google Sans Flex"},
        {{"Google Sans", "Google Sans Flex 18pt", "Google Sans Flex 9pt"}, "Google Sans Flex 18pt"},
        {{"DejaVu Sans", "Google Sans"}, "Google Sans"},
        {{"DejaVu Sans"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppFonts::chooseFamily(c.families, "Google Sans Flex", "Google Sans"), c.expected);
}

}  // namespace
}  // namespace vazadar
