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
