#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingWindow.hpp"
#include "Vazadar/VazadarUI/Orbs/CachedOrbStills.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverRootView.hpp"
#include "Vazadar/VazadarUI/Shell/KeypadOverlayPanel.hpp"
#include "Vazadar/VazadarUI/Shell/PopoverWindow.hpp"
#include "Vazadar/VazadarUI/Shell/QtShellSurfaces.hpp"
#include "Vazadar/VazadarUI/Shell/StatusItemController.hpp"
#include "Vazadar/VazadarUI/Shell/WindowOpeners.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarRender/RenderResources.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/Shell/ShellRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

using namespace vazadar;
using namespace vazadar::testing;

TEST(StatusItemController, DrawsTheIconOnlyWhenItsModeOrCountChanges) {
    ShellRig shell;
    EXPECT_EQ(shell.tray->shows, 1);
    EXPECT_EQ(shell.tray->icons, 1);
    EXPECT_EQ(shell.tray->toolTip, "Vazadar: keypad released");

    shell.item().refresh();
    EXPECT_EQ(shell.tray->icons, 1) << "nothing changed, nothing redrawn";

    shell.rig.controller->start();
    ASSERT_TRUE(shell.rig.seized());
    ASSERT_TRUE(shell.rig.runUntil([&] { return shell.tray->toolTip == "Vazadar: in control"; }));
    EXPECT_EQ(shell.tray->icons, 2);
    EXPECT_EQ(shell.item().iconState().mode, TrayIconState::Mode::normal);

    shell.rig.defaults->set(AppPrefs::menuBarWaitingCountKey, true);
    shell.item().refresh();
    EXPECT_EQ(shell.tray->icons, 2) << "the count shows only while a session waits";
}

TEST(StatusItemController, NoTrayStillRunsAndShowsNothing) {
    ShellRig shell(false);
    EXPECT_EQ(shell.tray->shows, 0);
    EXPECT_EQ(shell.tray->toolTip, "Vazadar: keypad released");
}

TEST(StatusItemController, PopoverAndOverlayAreNeverVisibleTogether) {
    ShellRig shell;
    auto& item = shell.item();
    auto& controller = *shell.rig.controller;

    shell.tray->click();
    EXPECT_TRUE(item.popoverVisible());
    EXPECT_TRUE(controller.popoverVisible());
    shell.tray->click();
    EXPECT_FALSE(item.popoverVisible());
    EXPECT_FALSE(controller.popoverVisible());

    item.toggleKeypadOverlay();
    EXPECT_TRUE(item.overlayVisible());
    EXPECT_TRUE(controller.popoverVisible());
    item.showPopover();
    EXPECT_FALSE(item.overlayVisible());
    EXPECT_TRUE(item.popoverVisible());
    EXPECT_TRUE(controller.popoverVisible()) << "one appearance reported once";

    item.toggleKeypadOverlay();
    EXPECT_FALSE(item.popoverVisible()) << "toggling with the popover open closes both";
    EXPECT_FALSE(item.overlayVisible());
    EXPECT_FALSE(controller.popoverVisible());

    item.toggleKeypadOverlay();
    EXPECT_TRUE(item.overlayVisible());
    EXPECT_TRUE(item.overlay()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(item.overlay()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_GE(item.overlay()->width(), KeypadOverlayPanel::minimumWidth);

    shell.surfaces->openSettings(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_FALSE(item.overlayVisible()) << "a window opener closes the popover surfaces first";
    EXPECT_FALSE(controller.popoverVisible());
}

TEST(StatusItemController, EscapeClosesAPopoverThatStaysOpenOnClicksElsewhere) {
    ShellRig shell;
    shell.rig.defaults->set(VazadarSettingsKey::hideOnClickElsewhere, false);
    shell.item().showPopover();
    auto* popover = shell.item().popover();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_NE(popover->windowType(), Qt::Popup);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popover, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(shell.rig.controller->popoverVisible());
}

TEST(WindowOpeners, OneSettingsWindowWhoseFrameIsKeptInThePreferences) {
    ShellRig shell;
    auto& windows = shell.surfaces->windows();
    windows.openSettingsWindow(SettingsTab::keypad, std::nullopt, SettingsDeviceFocus::keypad);
    auto* first = windows.settingsWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Vazadar Settings");
    EXPECT_EQ(first->minimumSize(), QSize(1000, 590));
    windows.openSettingsWindow(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(windows.settingsWindow(), first);
    EXPECT_EQ(windows.settingsSelection()->tab(), SettingsTab::keypad) << "no tab keeps the selection";

    first->resize(1200, 700);
    QCoreApplication::processEvents();
    ASSERT_TRUE(shell.rig.defaults->string(WindowOpeners::settingsFrameKey).has_value());

    WindowOpeners again(shell.rig.defaults, [] {});
    again.openSettingsWindow(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(again.settingsWindow()->size(), QSize(1200, 700));

    first->close();
    EXPECT_EQ(windows.settingsWindow(), first) << "closing hides the window; it is kept";
}

TEST(ShellFonts, TheShellsFontsReachThePopoverAndEveryWindow) {
    qtTestApplication();
    const auto shipped = fontCacheDirectory();
    ASSERT_TRUE(shipped) << "the shipped fonts were not found: run scripts/install-deps";
    AppFonts fonts;
    fonts.registerBundledFonts({*shipped}, std::nullopt);
    ASSERT_TRUE(fonts.uiFamily());
    ShellRig shell(true, &fonts);

    shell.item().showPopover();
    auto* root = shell.item().popoverRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(AppFonts::of(shell.item().popover()), &fonts);
    EXPECT_EQ(AppFonts::of(root), &fonts);
    // The popover's own texts are set in the registered family as the views are built.
    const auto widgets = root->findChildren<QWidget*>();
    EXPECT_TRUE(std::ranges::any_of(widgets, [&](QWidget* w) {
        return AppFonts::of(w) == &fonts && w->font().family() == *fonts.uiFamily();
    }));
    shell.item().closePopover();

    auto& windows = shell.surfaces->windows();
    windows.openSettingsWindow(std::nullopt, std::nullopt, std::nullopt);
    windows.openFeedbackWindow(false, std::nullopt);
    windows.openAcknowledgementsWindow();
    windows.showOnboardingWindow();
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window == shell.item().popover()) continue;
        EXPECT_EQ(AppFonts::of(window), &fonts) << window->windowTitle().toStdString();
    }
    for (auto* window : QApplication::topLevelWidgets()) window->hide();
}

TEST(WindowOpeners, TheWelcomeWindowShowsOnboardingOverTheControllerAndPairingOpensTheKeypadSettings) {
    ShellRig shell;
    auto& windows = shell.surfaces->windows();
    shell.item().showPopover();
    shell.surfaces->showOnboarding();
    EXPECT_FALSE(shell.item().popoverVisible()) << "the popover closes before a window opens";
    auto* welcome = dynamic_cast<OnboardingWindow*>(windows.welcomeWindow());
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(welcome->isWindow());
    EXPECT_EQ(welcome->windowTitle(), "Welcome to Vazadar");
    EXPECT_EQ(welcome->flow()->step(), 1);
    EXPECT_EQ(shell.rig.controller->previewClients(), 1) << "the shown welcome window previews the keypad";
    shell.surfaces->showOnboarding();
    EXPECT_EQ(windows.welcomeWindow(), welcome) << "one welcome window";

    // The agents page draws its orbs from the status item's still orbs.
    ASSERT_NE(shell.item().orbStills(), nullptr);
    EXPECT_EQ(shell.item().orbStills()->count(), 0u);
    welcome->flow()->actions().next();
    welcome->refresh();
    ASSERT_EQ(welcome->flow()->step(), 2);
    QCoreApplication::processEvents();  // the new page shows on the next turn
    welcome->grab();
    EXPECT_GT(shell.item().orbStills()->count(), 0u);

    welcome->flow()->actions().pairPhone();
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(shell.rig.controller->onboardingDone());
    ASSERT_NE(windows.settingsWindow(), nullptr);
    EXPECT_TRUE(windows.settingsWindow()->isVisible());
    EXPECT_EQ(windows.settingsSelection()->tab(), SettingsTab::keypad);
    windows.settingsWindow()->hide();

    // Closed by the flow, the window is forgotten: the next opening makes a new one.
    QPointer<QWidget> closed(welcome);
    EXPECT_EQ(windows.welcomeWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    shell.surfaces->showOnboarding();
    ASSERT_NE(windows.welcomeWindow(), nullptr);
    EXPECT_TRUE(windows.welcomeWindow()->isVisible());
    windows.welcomeWindow()->hide();
}
