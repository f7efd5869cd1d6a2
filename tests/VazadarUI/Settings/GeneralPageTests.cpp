// The General page over the real controller's settings in a temporary home (its login item
// an autostart entry under $XDG_CONFIG_HOME), the waiting indicator's two switches, and the
// usage data switch with and without a managed choice.
#include <gtest/gtest.h>

#include <QTest>

#include "Vazadar/VazadarApp/Settings/GeneralPageRules.hpp"
#include "Vazadar/VazadarApp/Shell/LoginItemGeneralPageHost.hpp"
#include "Vazadar/VazadarUI/Kit/DeviceHero.hpp"
#include "Vazadar/VazadarUI/Kit/KeyCombo.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/About/TelemetrySettingsControls.hpp"
#include "Vazadar/VazadarUI/Settings/General/GeneralTab.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsFileControls.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsImportSheet.hpp"
#include "VazadarPlatform/System/ManagedPreferences.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;

TEST(GeneralPageRules, WaitingChoiceOverTwoSwitches) {
    using Rules = GeneralPageRules;
    struct Case {
        bool dot, count;
        MenuBarWaiting shown;
    };
    for (const auto& c : {Case{false, false, MenuBarWaiting::off}, Case{true, false, MenuBarWaiting::dot},
                          Case{true, true, MenuBarWaiting::dotAndCount},
                          Case{false, true, MenuBarWaiting::dotAndCount}})
        EXPECT_EQ(Rules::waiting({c.dot, c.count}), c.shown) << c.dot << c.count;
    EXPECT_EQ(Rules::waitingSwitches(MenuBarWaiting::off), (Rules::WaitingSwitches{false, false}));
    EXPECT_EQ(Rules::waitingSwitches(MenuBarWaiting::dot), (Rules::WaitingSwitches{true, false}));
    EXPECT_EQ(Rules::waitingSwitches(MenuBarWaiting::dotAndCount), (Rules::WaitingSwitches{true, true}));
    ASSERT_EQ(Rules::waitingOptions().size(), 3u);
    EXPECT_EQ(Rules::waitingOptions()[2].second, "Dot and count");
}

struct GeneralPage {
    // None: the login item of the temporary home, made once the home is in place.
    explicit GeneralPage(std::optional<LoginItem> item = std::nullopt) {
        rig.make();
        if (!item) item = LoginItem::forCurrentUser();
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 1200);
        host = std::make_shared<LoginItemGeneralPageHost>(rig.defaults, std::move(*item), rig.controller->settingsFiles(),
                                                          [this] { ++welcomes; });
        page = new GeneralTab(host, &window);
        page->resize(760, 1200);
        window.show();
    }
    PreferencesStore file() const { return PreferencesStore(*rig.defaults->file()); }

    ControllerRig rig;
    QApplication& app = testing::qtTestApplication();
    QWidget window;
    std::shared_ptr<LoginItemGeneralPageHost> host;
    GeneralTab* page = nullptr;
    int welcomes = 0;
};

TEST(GeneralPage, DefaultsShowAndEachSwitchStoresItsSetting) {
    GeneralPage p;
    p.rig.defaults->remove(VazadarSettingsKey::autoTakeOverOnLaunch);
    p.page->refresh();
    auto& page = *p.page;
    EXPECT_TRUE(page.takeOverSwitch()->isChecked());
    EXPECT_TRUE(page.waiting()->isSelected(1)) << "Dot";
    EXPECT_TRUE(page.hideSwitch()->isChecked());
    EXPECT_TRUE(page.toggleShortcut()->isChecked());
    EXPECT_TRUE(page.menuShortcut()->isChecked());
    EXPECT_FALSE(page.loginSwitch()->isChecked());
    EXPECT_NE(page.fileControls(), nullptr) << "the Advanced card";

    page.waiting()->segments()[2]->click();
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingDotKey), true);
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingCountKey), true);
    page.waiting()->segments()[0]->click();
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingDotKey), false);
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingCountKey), false);
    page.waiting()->segments()[1]->click();
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingDotKey), true);
    EXPECT_EQ(p.file().boolean(AppPrefs::menuBarWaitingCountKey), false);

    QTest::mouseClick(page.takeOverSwitch(), Qt::LeftButton);
    QTest::mouseClick(page.hideSwitch(), Qt::LeftButton);
    QTest::mouseClick(page.toggleShortcut(), Qt::LeftButton);
    const auto file = p.file();
    EXPECT_EQ(file.boolean(VazadarSettingsKey::autoTakeOverOnLaunch), false);
    EXPECT_EQ(file.boolean(VazadarSettingsKey::hideOnClickElsewhere), false);
    EXPECT_EQ(file.boolean(AppPrefs::toggleHotKeyKey), false);
    EXPECT_FALSE(file.hasStoredValue(AppPrefs::menuHotKeyKey)) << "the other shortcut is left alone";

    // Written elsewhere: a count without a dot (never written here) shows dot and count.
    p.rig.defaults->set(AppPrefs::menuBarWaitingDotKey, false);
    p.rig.defaults->set(AppPrefs::menuBarWaitingCountKey, true);
    ASSERT_TRUE(p.rig.runUntil([&] {
        QCoreApplication::processEvents();
        return page.waiting()->isSelected(2);
    }));

    QTest::mouseClick(page.welcomeButton(), Qt::LeftButton);
    EXPECT_EQ(p.welcomes, 1);
}

TEST(GeneralPage, TheLoginSwitchWritesAndRemovesTheAutostartEntry) {
    GeneralPage p;
    const auto entry = LoginItem::forCurrentUser().file();
    EXPECT_TRUE(entry.string().starts_with((p.rig.home.root() / "config").string())) << "inside the temporary home";
    QTest::mouseClick(p.page->loginSwitch(), Qt::LeftButton);
    EXPECT_TRUE(fs::exists(entry));
    EXPECT_NE(testing::readFile(entry).find(fs::read_symlink("/proc/self/exe").string()), std::string::npos)
        << "the entry starts the running program";
    EXPECT_TRUE(p.page->loginSwitch()->isChecked());
    EXPECT_EQ(p.file().boolean(VazadarSettingsKey::launchAtLogin), true);
    EXPECT_FALSE(p.page->loginError()->isVisibleTo(&p.window));
    QTest::mouseClick(p.page->loginSwitch(), Qt::LeftButton);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(p.page->loginSwitch()->isChecked());
    EXPECT_EQ(p.file().boolean(VazadarSettingsKey::launchAtLogin), false);
}

TEST(GeneralPage, ALoginItemTheDesktopRefusesLeavesTheSwitchOffAndSaysWhy) {
    testing::TempFolder folder;
    // A file where the autostart folder should be: nothing can be written there.
    testing::writeFile(folder.path() / "autostart", "not a folder");
    GeneralPage p(LoginItem(folder.path() / "autostart", fs::read_symlink("/proc/self/exe")));
    QTest::mouseClick(p.page->loginSwitch(), Qt::LeftButton);
    EXPECT_FALSE(p.page->loginSwitch()->isChecked());
    EXPECT_TRUE(p.page->loginError()->isVisibleTo(&p.window));
    EXPECT_TRUE(p.page->loginError()->text().startsWith("Launch at login: ")) << p.page->loginError()->text().toStdString();
    EXPECT_FALSE(p.file().hasStoredValue(VazadarSettingsKey::launchAtLogin));
}

TEST(TelemetrySettingsControls, TheSwitchStoresTheOptOutUnlessTheOrganisationForcesIt) {
    testing::qtTestApplication();
    testing::TempFolder folder;
    auto defaults = std::make_shared<PreferencesStore>(folder.path() / "preferences.json");
    auto managed = std::make_shared<ManagedPreferences>(folder.path() / "managed-preferences.json");
    int changes = 0;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* controls = new TelemetrySettingsControls(defaults, TelemetrySettingsControls::managedOptOut(managed),
                                                   [&] { ++changes; }, &window);
    window.show();
    EXPECT_TRUE(controls->toggle()->isChecked());
    EXPECT_TRUE(controls->toggle()->isEnabled());
    EXPECT_TRUE(controls->row()->caption()->text().startsWith("Daily counts and settings"));
    QTest::mouseClick(controls->toggle(), Qt::LeftButton);
    EXPECT_EQ(defaults->boolean(AppPrefs::telemetryDisabledKey), true);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(controls->toggle(), Qt::LeftButton);
    EXPECT_EQ(defaults->boolean(AppPrefs::telemetryDisabledKey), false);
    EXPECT_EQ(changes, 2);

    for (bool forced : {true, false}) {
        testing::writeFile(folder.path() / "managed-preferences.json",
                           std::string(R"({"vazadar.app.telemetryDisabled": )") + (forced ? "true" : "false") + "}");
        controls->refresh();
        EXPECT_EQ(controls->toggle()->isChecked(), !forced) << forced;
        EXPECT_FALSE(controls->toggle()->isEnabled());
        EXPECT_EQ(controls->row()->caption()->text(), "Managed by your organisation");
        // A toggle that reaches the locked switch changes nothing and calls nothing.
        controls->toggle()->click();
        controls->toggle()->setEnabled(true);
        controls->toggle()->click();
        EXPECT_EQ(controls->toggle()->isChecked(), !forced);
        EXPECT_EQ(defaults->boolean(AppPrefs::telemetryDisabledKey), false);
        EXPECT_EQ(changes, 2);
    }
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(DeviceHero, FrameLayersAndAccessibility) {
    testing::qtTestApplication();
    QImage keys(434, 434, QImage::Format_RGB32);
    keys.fill(QColor(250, 0, 0));
    DeviceHero full(keys, 434);
    EXPECT_EQ(full.sizeHint(), QSize(502, 618));
    EXPECT_FALSE(full.interpolates());
    EXPECT_EQ(full.accessibleName(), "Live keypad frame");
    DeviceHero half(keys, 217);
    EXPECT_TRUE(half.interpolates());
    DeviceHero dark(QImage(), 434);
    EXPECT_EQ(dark.accessibleName(), "Keypad, keys dark");
    dark.setImage(keys);
    EXPECT_EQ(dark.accessibleName(), "Live keypad frame");

    // The image shows only through the key faces: a key's middle is the image, a gap is body.
    QImage drawn(full.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    full.setGraphicsEffect(nullptr);
    full.render(&drawn);
    EXPECT_EQ(drawn.pixelColor(34 + 59, 34 + 59).red() > 200, true) << "first key";
    const QColor gap = drawn.pixelColor(34 + 118 + 20, 34 + 59);
    EXPECT_LT(gap.red(), 60) << "between two keys";
    EXPECT_LT(std::abs(gap.red() - gap.green()), 12) << "the body's grey, not the image";
    // The buttons' light top edges: under the first two columns, not the third.
    const int edge = 34 + 434 + 36;
    const int body = drawn.pixelColor(34 + 2 * 158 + 59, edge).red();
    EXPECT_GT(drawn.pixelColor(34 + 59, edge).red(), body + 8);
    EXPECT_GT(drawn.pixelColor(34 + 158 + 59, edge).red(), body + 8);
}

}  // namespace
}  // namespace vazadar
