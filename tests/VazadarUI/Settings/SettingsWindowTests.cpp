// The settings window as the application opens it: the real window openers over the real
// controller in a temporary home, reached through URL commands and the sidebar.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/FixedSettingsHost.hpp"
#include "Vazadar/VazadarApp/Shell/URLCommandHandler.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Render/WindowCapture.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsPageHeader.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsShell.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsSidebarView.hpp"
#include "Vazadar/VazadarUI/Settings/SidebarItem.hpp"
#include "tests/VazadarUI/Shell/ShellRig.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::ShellRig;

std::vector<SettingsTab> listed(SettingsShell& shell) {
    std::vector<SettingsTab> tabs;
    for (auto* item : shell.sidebar()->items()) tabs.push_back(item->tab());
    return tabs;
}

SidebarItem* item(SettingsShell& shell, SettingsTab tab) {
    for (auto* i : shell.sidebar()->items())
        if (i->tab() == tab) return i;
    return nullptr;
}

TEST(SettingsWindow, URLCommandsSidebarAndPolicyFlagsOnTheRealController) {
    // The pane endpoint is made (not started) so its settings requests can be followed too.
    testing::TempFolder pane("vzpane");
    testing::ControllerRigOptions options{.requiresAccount = true};
    options.configure = [&](AppController::TestConfiguration& test) {
        test.paneEndpoint = PaneEndpointPaths{(pane / "pane.sock").string(), pane / "pane-endpoint.json", std::nullopt};
    };
    ShellRig shell(true, nullptr, std::move(options));
    auto& windows = shell.surfaces->windows();
    windows.setPrefersDark([] { return true; });
    URLCommandHandler urls(shell.rig.controller, [&] { return shell.surfaces.get(); });

    ASSERT_TRUE(urls.handle("vazadar://settings/phone"));
    auto* root = windows.settingsRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->windowTitle(), "Vazadar Settings");
    auto& selection = *windows.settingsSelection();
    EXPECT_EQ(selection.tab(), SettingsTab::keypad);
    EXPECT_EQ(selection.deviceFocus(), SettingsDeviceFocus::phone);
    EXPECT_EQ(selection.deviceFocusRequestID(), 1u);
    auto& frame = *root->shell();
    ASSERT_NE(item(frame, SettingsTab::keypad), nullptr);
    EXPECT_TRUE(item(frame, SettingsTab::keypad)->selected());
    ASSERT_NE(frame.header(), nullptr);
    EXPECT_EQ(frame.header()->title()->text(), QStringLiteral("Keypad"));
    EXPECT_EQ(frame.content()->objectName(), QStringLiteral("KeypadTab"));
    EXPECT_EQ(listed(frame), (std::vector<SettingsTab>{SettingsTab::general, SettingsTab::checkSetup,
                                                        SettingsTab::keypad, SettingsTab::appearance,
                                                        SettingsTab::agents, SettingsTab::remote, SettingsTab::account,
                                                        SettingsTab::about}));

    // A second opening reuses the window and raises the request counter again.
    ASSERT_TRUE(urls.handle("vazadar://settings/keypad"));
    EXPECT_EQ(windows.settingsRoot(), root);
    EXPECT_EQ(selection.deviceFocusRequestID(), 2u);
    EXPECT_EQ(selection.deviceFocus(), SettingsDeviceFocus::keypad);

    // Choosing another tab in the sidebar forgets the device.
    QTest::mouseClick(item(frame, SettingsTab::appearance), Qt::LeftButton);
    EXPECT_EQ(selection.tab(), SettingsTab::appearance);
    EXPECT_FALSE(selection.deviceFocus().has_value());
    EXPECT_TRUE(item(frame, SettingsTab::appearance)->selected());
    EXPECT_FALSE(item(frame, SettingsTab::keypad)->selected());
    EXPECT_EQ(frame.header()->title()->text(), QStringLiteral("Appearance"));

    // Remote hosts turned off by policy while their page shows: General, and no such row.
    QTest::mouseClick(item(frame, SettingsTab::remote), Qt::LeftButton);
    EXPECT_EQ(selection.tab(), SettingsTab::remote);
    shell.rig.controller->setRemoteHostsAllowed(false);
    EXPECT_EQ(selection.tab(), SettingsTab::general);
    EXPECT_EQ(item(frame, SettingsTab::remote), nullptr);
    shell.rig.controller->setRemoteHostsAllowed(true);
    EXPECT_EQ(selection.tab(), SettingsTab::general) << "turning them on again leaves the selection";
    ASSERT_NE(item(frame, SettingsTab::remote), nullptr);

    // About has no header; the check-setup command selects its tab without a device.
    ASSERT_TRUE(urls.handle("vazadar://settings/check-setup"));
    EXPECT_EQ(selection.tab(), SettingsTab::checkSetup);
    QTest::mouseClick(item(frame, SettingsTab::about), Qt::LeftButton);
    EXPECT_EQ(frame.header(), nullptr);
    ASSERT_TRUE(urls.handle("vazadar://settings"));
    EXPECT_EQ(selection.tab(), SettingsTab::about) << "no argument keeps the selection";

    // The pane endpoint's settings requests take the same way.
    ASSERT_NE(shell.rig.controller->paneBridge(), nullptr);
    EXPECT_TRUE(shell.rig.controller->paneBridge()->openSettings(PaneInputCommand::SettingsTarget::phone));
    EXPECT_EQ(selection.tab(), SettingsTab::keypad);
    EXPECT_EQ(selection.deviceFocus(), SettingsDeviceFocus::phone);
    root->hide();
}

TEST(SettingsWindow, TheWindowsFrameIsSavedAndRestoredOnReopening) {
    ShellRig shell;
    auto& windows = shell.surfaces->windows();
    windows.setPrefersDark([] { return false; });
    windows.openSettingsWindow(SettingsTab::general, std::nullopt, std::nullopt);
    auto* window = windows.settingsWindow();
    EXPECT_EQ(window->size(), QSize(1040, 820));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 590));
    EXPECT_FALSE(windows.settingsRoot()->theme().isDark) << "the desktop asked for light";
    window->resize(1100, 640);
    window->close();
    ASSERT_TRUE(shell.rig.defaults->string(WindowOpeners::settingsFrameKey).has_value());

    WindowOpeners reopened(shell.rig.defaults, [] {});
    reopened.setController(shell.rig.controller);
    reopened.openSettingsWindow(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(reopened.settingsWindow()->size(), QSize(1100, 640));
    reopened.settingsWindow()->hide();
}

// A root without an application, as the pictures draw it.
struct RootRig {
    explicit RootRig(bool scrolls = true, FixedSettingsHost::Flags flags = {}) {
        testing::qtTestApplication();
        host = std::make_shared<FixedSettingsHost>(flags);
        SettingsRoot::Environment env;
        env.host = host;
        env.selection = selection;
        env.prefersDark = [this] { return dark; };
        env.scrolls = scrolls;
        env.version = QStringLiteral("dev");
        root = std::make_unique<SettingsRoot>(std::move(env));
    }
    std::shared_ptr<SettingsSelection> selection = std::make_shared<SettingsSelection>(true);
    std::shared_ptr<FixedSettingsHost> host;
    bool dark = true;
    std::unique_ptr<SettingsRoot> root;
};

int distance(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

TEST(SettingsShell, ColoursVersionAndTheDeveloperFlags) {
    RootRig rig(true, FixedSettingsHost::Flags{true, false, false, false});
    EXPECT_EQ(rig.root->shell()->sidebar()->version()->text(), QStringLiteral("dev"));
    EXPECT_EQ(item(*rig.root->shell(), SettingsTab::developer), nullptr);
    rig.host->set({true, false, true, false});
    EXPECT_NE(item(*rig.root->shell(), SettingsTab::developer), nullptr) << "demos allowed list the Developer tab";
    EXPECT_EQ(item(*rig.root->shell(), SettingsTab::sync), nullptr) << "Sync is never listed";

    for (bool dark : {true, false}) {
        rig.dark = dark;
        rig.root->retheme();
        const Theme& theme = dark ? Theme::dark() : Theme::light();
        const QImage image = WindowCapture::capture(*rig.root, QSize(1040, 820));
        EXPECT_LE(distance(image.pixelColor(100, 700), theme.recessed()), 3) << "the sidebar column";
        EXPECT_LE(distance(image.pixelColor(231, 700), theme.hair), 3) << "the sidebar divider";
        EXPECT_LE(distance(image.pixelColor(900, 700), theme.window), 3) << "the page area";
        auto* general = item(*rig.root->shell(), SettingsTab::general);
        const QPoint inside = general->mapTo(rig.root.get(), QPoint(general->width() - 6, general->height() / 2));
        EXPECT_LE(distance(image.pixelColor(inside), theme.selectedFill()), 3) << "the selected row's fill";
    }
    rig.root->hide();
}

TEST(SettingsShell, GutterAndDeviceScroll) {
    RootRig rig;
    auto& frame = *rig.root->shell();
    // A page that is still an empty column.
    rig.selection->select(SettingsTab::checkSetup, std::nullopt, std::nullopt, true);
    WindowCapture::capture(*rig.root, QSize(1040, 820));
    const bool overlay = frame.overlayScrollBars();
    const int extent = frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frame.scrollArea());
    EXPECT_EQ(frame.gutter(), overlay ? 0 : extent) << "an empty page fits: the gutter stands in for the bar";

    // A tall Keypad page with its phone card far down.
    rig.selection->select(SettingsTab::keypad, std::nullopt, std::nullopt, true);
    auto* page = frame.content();
    auto* filler = new QWidget(page);
    filler->setFixedHeight(1600);
    auto* phone = new QWidget(page);
    phone->setObjectName("phone");
    phone->setFixedHeight(300);
    page->layout()->addWidget(filler);
    page->layout()->addWidget(phone);
    WindowCapture::capture(*rig.root, QSize(1040, 820));
    EXPECT_EQ(frame.gutter(), 0) << "a page taller than the window has its bar instead";

    rig.selection->select(std::nullopt, std::nullopt, SettingsDeviceFocus::phone, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame.lastDeviceScrollTarget().has_value());
    const int expected = std::min(phone->mapTo(frame.pageColumn(), QPoint(0, 0)).y(),
                                  frame.scrollArea()->verticalScrollBar()->maximum());
    EXPECT_EQ(*frame.lastDeviceScrollTarget(), expected);
    EXPECT_GT(*frame.lastDeviceScrollTarget(), 0);

    // A device request on another tab scrolls nothing.
    rig.selection->select(SettingsTab::about, std::nullopt, std::nullopt, true);
    const auto before = frame.lastDeviceScrollTarget();
    rig.selection->select(std::nullopt, std::nullopt, SettingsDeviceFocus::keypad, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.lastDeviceScrollTarget(), before);
    rig.root->hide();
}

}  // namespace
}  // namespace vazadar
