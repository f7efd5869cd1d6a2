// The About page made by the settings window's page content over the real controller in a
// temporary home (its snapshot from the simulated keypad), the release offer it shows, and the
// acknowledgements window over notices files in temporary folders.
#include <gtest/gtest.h>

#include <QUrl>

#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"
#include "Vazadar/VazadarUI/Acknowledgements/AcknowledgementsView.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/About/AboutTab.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsTabContent.hpp"
#include "Vazadar/VazadarUI/Shell/WindowOpeners.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;
using testing::TempFolder;
using testing::writeFile;

struct AboutPage {
    AboutPage() {
        rig.make();
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 1400);
        SettingsTabContent::Context context;
        context.controller = rig.controller;
        context.reportBug = [this] { ++bugReports; };
        context.showAcknowledgements = [this] { ++acknowledgements; };
        context.openURL = [this](const QUrl& url) { opened.push_back(url); };
        page = static_cast<AboutTab*>(SettingsTabContent::make(SettingsPage::about, context));
        page->setParent(&window);
        page->resize(760, 1400);
        window.show();
    }

    ControllerRig rig;
    QApplication& app = testing::qtTestApplication();
    QWidget window;
    AboutTab* page = nullptr;
    int bugReports = 0;
    int acknowledgements = 0;
    std::vector<QUrl> opened;
};

TEST(AboutPage, ControlsReachTheControllerAndTheWindows) {
    AboutPage p;
    auto& page = *p.page;
    ASSERT_EQ(page.objectName(), QStringLiteral("AboutTab"));
    EXPECT_EQ(page.versionText()->text(), QString::fromStdString("Version " + appVersionWithBuild()));

    // Nothing stored: automatic updates on; the switch writes its key only.
    p.rig.defaults->remove(AppPrefs::automaticUpdatesKey);
    page.refresh();
    EXPECT_TRUE(page.automaticUpdatesSwitch()->isChecked());
    page.automaticUpdatesSwitch()->click();
    EXPECT_EQ(PreferencesStore(*p.rig.defaults->file()).boolean(AppPrefs::automaticUpdatesKey), false);
    EXPECT_FALSE(page.releaseOfferButton()->isVisibleTo(&page)) << "idle, no notice: no offer";

    page.websiteButton()->click();
    page.releaseNotesButton()->click();
    ASSERT_EQ(p.opened.size(), 2u);
    EXPECT_EQ(p.opened[0], QUrl("https://vazadar.app"));
    EXPECT_EQ(p.opened[1], QUrl("https://vazadar.app/changelog"));
    page.reportBugButton()->click();
    page.acknowledgementsButton()->click();
    EXPECT_EQ(p.bugReports, 1);
    EXPECT_EQ(p.acknowledgements, 1);

    // Usage data: closed at first; its switch stores the opt-out.
    EXPECT_FALSE(page.usageData()->isOpen());
    page.usageData()->setOpen(true);
    ASSERT_TRUE(page.telemetry()->toggle()->isEnabled());
    page.telemetry()->toggle()->click();
    EXPECT_EQ(PreferencesStore(*p.rig.defaults->file()).boolean(AppPrefs::telemetryDisabledKey), true);
}

TEST(AboutPage, ASnapshotFromTheKeypadIsWrittenAndItsFolderOpened) {
    AboutPage p;
    p.rig.controller->start();
    ASSERT_TRUE(p.rig.seized());
    ASSERT_TRUE(p.rig.runUntil([&] { return p.rig.controller->keypadDriving(); }));
    p.page->snapshotButton()->click();
    ASSERT_EQ(p.opened.size(), 1u);
    const fs::path written = p.opened[0].toLocalFile().toStdString();
    EXPECT_EQ(written.parent_path(), KeypadSnapshot::defaultDirectory());
    EXPECT_TRUE(fs::exists(written / "pad.png"));
    EXPECT_TRUE(KeypadSnapshot::defaultDirectory().string().starts_with(p.rig.home.root().string()));
}

TEST(AboutPage, AFailedSnapshotOpensNothing) {
    AboutPage p;
    // The snapshots folder is a file: writing fails, the controller says why.
    fs::create_directories(KeypadSnapshot::defaultDirectory().parent_path());
    writeFile(KeypadSnapshot::defaultDirectory(), "a file");
    p.page->snapshotButton()->click();
    EXPECT_TRUE(p.opened.empty());
    ASSERT_TRUE(p.rig.controller->lastError().has_value());
}

TEST(AboutPage, TheReleaseOfferFollowsTheUpdaterAndTheNotice) {
    QApplication& app = testing::qtTestApplication();
    (void)app;
    UpdateState state;
    std::optional<BetaUpdateNotice> notice;
    std::vector<WhatsNewOffer> shown;
    AboutTab::Options options;
    options.defaults = std::make_shared<PreferencesStore>();
    options.updateState = [&] { return state; };
    options.updateNotice = [&] { return notice; };
    options.showReleaseOffer = [&](const WhatsNewOffer& offer) { shown.push_back(offer); };
    AboutTab page(options);
    EXPECT_FALSE(page.releaseOfferButton()->isVisibleTo(&page));
    notice = BetaUpdateNotice{"2.5.0", "https://vazadar.app/download", "  Faster keys.\n"};
    page.refresh();
    ASSERT_TRUE(page.releaseOfferButton()->isVisibleTo(&page));
    EXPECT_EQ(page.releaseOfferButton()->text(), QStringLiteral("What\u2019s new in 2.5.0"));
    page.releaseOfferButton()->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (WhatsNewOffer{"2.5.0", "Faster keys."}));
    state.value = UpdateState::Ready{"2.6.0"};
    page.refresh();
    EXPECT_FALSE(page.releaseOfferButton()->isVisibleTo(&page)) << "ready with another version";
    EXPECT_EQ(page.updateRow()->caption()->text(), QStringLiteral("Vazadar 2.6.0 is ready to install."));
}

TEST(Acknowledgements, NoticesFileThenFontTextsElseTheFallback) {
    TempFolder empty("vzack");
    EXPECT_EQ(AcknowledgementsView::notices({empty.path() / "THIRD-PARTY-NOTICES.txt", {empty.path()}}),
              (std::vector<AcknowledgementsView::Notice>{{"Notices", "The notices ship with Vazadar (share/vazadar)."}}));

    TempFolder share("vzack"), first("vzfont"), second("vzfont");
    writeFile(share.path() / "THIRD-PARTY-NOTICES.txt", "libjpeg-turbo: IJG");
    writeFile(first.path() / "OFL.txt", "first OFL");
    writeFile(second.path() / "OFL.txt", "second OFL");
    writeFile(second.path() / "Font.ttf", "not a notice");
    const auto notices =
        AcknowledgementsView::notices({share.path() / "THIRD-PARTY-NOTICES.txt", {first.path(), second.path()}});
    EXPECT_EQ(notices, (std::vector<AcknowledgementsView::Notice>{{"Third-party libraries", "libjpeg-turbo: IJG"},
                                                                  {"OFL.txt", "first OFL"}}));

    // Not UTF-8: left out without a word.
    writeFile(share.path() / "THIRD-PARTY-NOTICES.txt", std::string("\xff\xfe\xfa", 3));
    EXPECT_EQ(AcknowledgementsView::notices({share.path() / "THIRD-PARTY-NOTICES.txt", {first.path()}}).size(), 1u);
}

TEST(Acknowledgements, TheWindowReadsTheShippedNoticesWhenShown) {
    QApplication& app = testing::qtTestApplication();
    (void)app;
    // The build's own notices and the shipped font licences.
    const auto installed = AcknowledgementsView::installed();
    WindowOpeners openers(std::make_shared<PreferencesStore>(), {});
    auto window = openers.makeAcknowledgementsWindow(installed);
    auto* view = window->findChild<AcknowledgementsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acknowledgements"));
    // Every font licence shipped with the fonts is listed.
    for (const auto& notice : AcknowledgementsView::notices({std::nullopt, installed.fontDirectories})) {
        if (notice.first == "Notices") continue;
        EXPECT_NE(std::find(view->shown().begin(), view->shown().end(), notice), view->shown().end()) << notice.first;
    }

    // A notices file that changes before the next showing is read again.
    TempFolder share("vzack");
    writeFile(share.path() / "THIRD-PARTY-NOTICES.txt", "first");
    auto own = openers.makeAcknowledgementsWindow({share.path() / "THIRD-PARTY-NOTICES.txt", {}});
    own->setAttribute(Qt::WA_DontShowOnScreen);
    auto* ownView = own->findChild<AcknowledgementsView*>();
    EXPECT_EQ(ownView->shown().front().second, "first");
    writeFile(share.path() / "THIRD-PARTY-NOTICES.txt", "second");
    own->show();
    EXPECT_EQ(ownView->shown().front().second, "second");
}

}  // namespace
}  // namespace vazadar
