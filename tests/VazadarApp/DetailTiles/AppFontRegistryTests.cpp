#include "Vazadar/VazadarApp/DetailTiles/AppFontRegistry.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;
using testing::TempFolder;

ResourceLocations resourcesAt(const fs::path& folder) {
    ResourceLocations where;
    where.mainResources = folder;
    where.mainBundle = folder;
    where.codeBundle = folder;
    return where;
}

TEST(AppFontRegistry, FoldersAreResourcesThenEnvironmentThenRender) {
    TempFolder resources, extra;
    {
        ScopedEnvironment env("VAZADAR_FONTS_DIR", extra.string());
        const auto folders = AppFontRegistry::fontDirectories(resourcesAt(resources.path()));
        ASSERT_GE(folders.size(), 2u);
        EXPECT_EQ(folders[0], resources.path() / "Fonts");
        EXPECT_EQ(folders[1], extra.path());
        EXPECT_EQ(std::count(folders.begin(), folders.end(), resources.path() / "Fonts"), 1);
    }
    ScopedEnvironment empty("VAZADAR_FONTS_DIR", "");
    const auto folders = AppFontRegistry::fontDirectories(resourcesAt(resources.path()));
    EXPECT_EQ(std::count(folders.begin(), folders.end(), fs::path()), 0);
    EXPECT_EQ(std::count(folders.begin(), folders.end(), extra.path()), 0);
}

TEST(AppFontRegistry, FileKindsIgnoreCase) {
    struct Case {
        const char* name;
        bool font, notice;
    };
    const Case cases[] = {{"a.ttf", true, false}, {"a.TTF", true, false}, {"a.Otf", true, false},
                          {"a.ttc", true, false}, {"OFL.txt", false, true}, {"README.MD", false, true},
                          {"a.woff2", false, false}, {"ttf", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(AppFontRegistry::isFontFile(c.name), c.font) << c.name;
        EXPECT_EQ(AppFontRegistry::isNoticeFile(c.name), c.notice) << c.name;
    }
}

TEST(AppFontRegistry, RegistersOnceAndLogsFailures) {
    TempFolder folder;
    testing::writeFile(folder / "Good.TTF", "x");
    testing::writeFile(folder / "bad.otf", "x");
    testing::writeFile(folder / "notes.txt", "x");
    std::vector<fs::path> tried;
    const AppFontRegistry::Registrar registrar = [&](const fs::path& file) -> std::optional<std::string> {
        tried.push_back(file);
        if (file.filename() == "bad.otf") return std::string("broken");
        return std::nullopt;
    };
    std::vector<std::string> lines;
    AppFontRegistry registry;
    registry.registerFonts({folder.path() / "missing", folder.path()}, {registrar},
                           [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(registry.registeredFontFiles(), std::vector<fs::path>{folder / "Good.TTF"});
    EXPECT_EQ(lines, std::vector<std::string>{"font: could not register bad.otf: broken"});
    EXPECT_EQ(tried.size(), 2u);

    tried.clear();
    registry.registerFonts({folder.path()}, {registrar}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(registry.registeredCount(), 1);
    EXPECT_EQ(tried, std::vector<fs::path>{folder / "bad.otf"});
}

TEST(AppFontRegistry, NoticesSortedAndFirstFolderWins) {
    TempFolder first, second;
    testing::writeFile(first / "b.md", "bee");
    testing::writeFile(first / "a.txt", "ay");
    testing::writeFile(first / "font.ttf", "x");
    testing::writeFile(first / "bad.txt", std::string("\xff\xfe", 2));
    testing::writeFile(second / "a.txt", "later ay");
    testing::writeFile(second / "bad.txt", "readable");
    testing::writeFile(second / "c.txt", "see");
    const auto notices = AppFontRegistry::fontNotices({first.path(), first.path() / "none", second.path()});
    const std::vector<std::pair<std::string, std::string>> expected{{"a.txt", "ay"}, {"b.md", "bee"}, {"c.txt", "see"}};
    EXPECT_EQ(notices, expected);
}

}  // namespace
}  // namespace vazadar
