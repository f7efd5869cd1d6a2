#include "Vazadar/VazadarUI/Icons/ProviderAppIcons.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::ScopedEnvironment;
using testing::TempFolder;

void writePNG(const std::filesystem::path& path, QColor colour, int side) {
    std::filesystem::create_directories(path.parent_path());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

QImage decoded(const std::string& png) {
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
}

TEST(ProviderAppIcons, FindsTheAppIconUnderTheDataFolders) {
    testing::qtTestApplication();
    TempFolder home, shared;
    ScopedEnvironment dataHome("XDG_DATA_HOME", home.string());
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", shared.string());

    // Not installed: nothing.
    EXPECT_FALSE(ProviderAppIcons::appIconPNG("antigravity.desktop", 28));

    // An entry naming a hicolor icon in a shared folder.
    testing::writeFile(shared / "applications/antigravity.desktop",
                       "[Desktop Action new]\nIcon=wrong\n[Desktop Entry]\nName=Antigravity\nIcon=vz-antigravity-test\n");
    writePNG(shared / "icons/hicolor/64x64/apps/vz-antigravity-test.png", Qt::red, 64);
    for (int pixels : {28, 56}) {
        auto png = ProviderAppIcons::appIconPNG("antigravity.desktop", pixels);
        ASSERT_TRUE(png) << pixels;
        const QImage image = decoded(*png);
        EXPECT_EQ(image.width(), pixels);
        EXPECT_EQ(QColor(image.pixel(pixels / 2, pixels / 2)), QColor(Qt::red));
    }
    EXPECT_FALSE(ProviderAppIcons::appIconPNG("antigravity.desktop", 64));

    // The user's own entry comes first and may name a file.
    writePNG(home / "icon.png", Qt::blue, 100);
    testing::writeFile(home / "applications/antigravity.desktop",
                       "[Desktop Entry]\nIcon=" + (home / "icon.png").string() + "\n");
    auto png = ProviderAppIcons::appIconPNG("antigravity.desktop", 56);
    ASSERT_TRUE(png);
    EXPECT_EQ(QColor(decoded(*png).pixel(20, 20)), QColor(Qt::blue));
    EXPECT_FALSE(ProviderAppIcons::appIconPNG("../antigravity.desktop", 56));
}

TEST(ProviderAppIcons, CachesUntilSwitchedOff) {
    int loads = 0;
    ProviderAppIcons icons([&](const std::string& id, int pixels) -> std::optional<std::string> {
        ++loads;
        return id + ":" + std::to_string(pixels);
    });
    auto first = icons.icons(true, {});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.at(AgentKind::antigravity), "antigravity.desktop:28");
    EXPECT_EQ(icons.retinaIcons(true, {}).at(AgentKind::antigravity), "antigravity.desktop:56");
    icons.icons(true, {});
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(icons.icons(false, {}).empty());
    icons.icons(true, {});
    icons.retinaIcons(true, {});
    EXPECT_EQ(loads, 4);
}

TEST(ProviderAppIcons, OutsideAdaptersUseTheirAppsIconElseTheirOwnPictures) {
    testing::qtTestApplication();
    const auto picture = [](Qt::GlobalColor colour, int pixels) {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(colour);
        return *ProviderAppIcons::pngData(image, pixels);
    };
    int toolLoads = 0, goneLoads = 0;
    ProviderAppIcons icons([&](const std::string& id, int pixels) -> std::optional<std::string> {
        if (id == "antigravity.desktop") return picture(Qt::black, pixels);
        if (id == "tool.desktop") return ++toolLoads, picture(Qt::green, pixels);
        if (id == "gone.desktop") ++goneLoads;
        return std::nullopt;
    });
    const AgentKind tool("tool-agent"), gone("gone-agent"), own("own-agent"), wrong("wrong-agent");
    const std::vector<AdapterAppIcon> adapters{
        // The installed app's icon wins over the pictures sent.
        {tool, picture(Qt::red, 28), picture(Qt::red, 56), "tool.desktop"},
        // No such app: the pictures sent.
        {gone, picture(Qt::blue, 28), picture(Qt::blue, 56), "gone.desktop"},
        {own, picture(Qt::yellow, 28), std::nullopt, std::nullopt},
        // Pictures whose header is not of their size are left out.
        {wrong, picture(Qt::red, 56), picture(Qt::red, 28), std::nullopt},
        // A built-in kind keeps the built-in icon.
        {AgentKind::antigravity, picture(Qt::red, 28), picture(Qt::red, 56), std::nullopt},
    };
    const auto colour = [](const std::string& png) { return QColor(decoded(png).pixel(10, 10)); };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto small = icons.icons(true, adapters);
        const auto large = icons.retinaIcons(true, adapters);
        EXPECT_EQ(colour(small.at(tool)), QColor(Qt::green));
        EXPECT_EQ(colour(large.at(tool)), QColor(Qt::green));
        EXPECT_EQ(colour(small.at(gone)), QColor(Qt::blue));
        EXPECT_EQ(colour(large.at(gone)), QColor(Qt::blue));
        EXPECT_EQ(colour(small.at(own)), QColor(Qt::yellow));
        EXPECT_FALSE(large.contains(own));
        EXPECT_FALSE(small.contains(wrong));
        EXPECT_FALSE(large.contains(wrong));
        EXPECT_EQ(colour(small.at(AgentKind::antigravity)), QColor(Qt::black));
        EXPECT_EQ(colour(large.at(AgentKind::antigravity)), QColor(Qt::black));
    }
    // A found app is kept; a missing one is looked up again each time.
    EXPECT_EQ(toolLoads, 2);
    EXPECT_EQ(goneLoads, 8);
    // A later adapter of the same kind replaces an earlier one.
    const auto [small, large] = icons.adapterIcons({{own, picture(Qt::yellow, 28)}, {own, picture(Qt::cyan, 28)}});
    EXPECT_EQ(colour(small.at(own)), QColor(Qt::cyan));
    EXPECT_TRUE(large.empty());
}

}  // namespace
}  // namespace vazadar

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"

namespace vazadar {
namespace {

TEST(ProviderAppIcons, TheControllerHandsTheAppIconsToTheKeysAndThePopover) {
    testing::qtTestApplication();
    TempFolder home, shared;
    ScopedEnvironment dataHome("XDG_DATA_HOME", home.string());
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", shared.string());
    testing::writeFile(shared / "applications/antigravity.desktop", "[Desktop Entry]\nIcon=vz-antigravity-rig\n");
    writePNG(shared / "icons/hicolor/64x64/apps/vz-antigravity-rig.png", Qt::green, 64);

    testing::ControllerRig rig({.providerIcons = std::make_shared<ProviderAppIcons>()});
    auto& controller = rig.make();
    auto tuning = controller.makeFrameTuning();
    ASSERT_TRUE(tuning.providerIconPNGs.contains(AgentKind::antigravity));
    ASSERT_TRUE(tuning.popoverProviderIconPNGs.contains(AgentKind::antigravity));
    const auto& keyPNG = tuning.providerIconPNGs.at(AgentKind::antigravity);
    const auto& popoverPNG = tuning.popoverProviderIconPNGs.at(AgentKind::antigravity);
    EXPECT_EQ(decoded(std::string(keyPNG.begin(), keyPNG.end())).width(), 28);
    EXPECT_EQ(decoded(std::string(popoverPNG.begin(), popoverPNG.end())).width(), 56);
    EXPECT_FALSE(tuning.providerIconPNGs.contains(AgentKind::codex)) << "no Linux app, no icon";

    rig.defaults->set(VazadarSettingsKey::providerAppIcons, false);
    EXPECT_TRUE(controller.makeFrameTuning().providerIconPNGs.empty());
}

}  // namespace
}  // namespace vazadar
