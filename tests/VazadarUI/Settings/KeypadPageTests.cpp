// The Keypad page over the real controller and the simulated keypad, in a temporary home:
// takeover, release and identify on the keypad, settings stored and read back, the empty-key
// link, topic grouping, and the page's registration as a live preview client.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include "Vazadar/VazadarApp/Controller/ControllerKeypadPageHost.hpp"
#include "Vazadar/VazadarApp/Shell/URLCommandHandler.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/StatusChip.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadCard.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadDeviceRow.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadKeysCard.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadSessionsCard.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadTab.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/LegendCell.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageProvider.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/KeypadDevice.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsShell.hpp"
#include "tests/VazadarUI/Shell/ShellRig.hpp"
#include "tests/support/HookSocketClient.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;
using testing::ControllerRigOptions;

// Runs the controller's queue and Qt's events until `done` holds.
template <class F>
bool settle(ControllerRig& rig, F done) {
    return rig.runUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

// The page over the rig's controller, shown offscreen in a dark window.
struct PageRig {
    explicit PageRig(ControllerRig& controllerRig) : rig(controllerRig) {
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 1600);
        page = new KeypadTab(std::make_shared<ControllerKeypadPageHost>(rig.controller), {}, &window);
        page->resize(760, 1600);
    }
    KeypadCard& card() { return *page->deviceRow()->keypadCard(); }
    QString chip() { return card().chip()->text(); }

    ControllerRig& rig;
    QApplication& app = testing::qtTestApplication();  // before the first widget
    QWidget window;
    KeypadTab* page;
};

// The pixels of the key the simulator shows whose colour is far from grey: coloured ink.
int colouredPixels(KeypadSim& sim, int key) {
    const auto image = sim.shownImage(key);
    if (!image) return -1;
    int count = 0;
    for (size_t i = 0; i + 2 < image->rgb.size(); i += 3) {
        const auto [low, high] = std::minmax({image->rgb[i], image->rgb[i + 1], image->rgb[i + 2]});
        if (high - low > 60) ++count;
    }
    return count;
}

TEST(KeypadPage, TakeOverIdentifyAndReleaseTheSimulatedKeypad) {
    ControllerRig rig(ControllerRigOptions{.autoTakeOver = false});
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.released());
    PageRig page(rig);
    EXPECT_EQ(controller.previewClients(), 0);
    page.window.show();
    EXPECT_EQ(controller.previewClients(), 1) << "the device row on screen is a preview client";

    EXPECT_EQ(page.chip(), "Not driven by Vazadar");
    auto* primary = page.card().primaryButton();
    EXPECT_EQ(primary->text(), "Take over keypad");
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_FALSE(page.card().identifyButton()->isEnabled());
    EXPECT_FALSE(page.card().explanation()->isVisibleTo(&page.window));
    ASSERT_TRUE(settle(rig, [&] { return page.card().picture()->image() != nullptr; }))
        << "the live preview reaches the card";
    EXPECT_EQ(page.card().caption()->text(), "Live, as on your keypad");
    EXPECT_EQ(page.card().counts()->text(), QString::fromUtf8("0 sessions \u00B7 0 waiting"));

    auto& sim = *rig.sim->sim;
    const uint64_t commitsBefore = sim.commits();
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(rig.seized());
    ASSERT_TRUE(settle(rig, [&] { return sim.commits() > commitsBefore; })) << "the keypad receives frames";
    EXPECT_EQ(page.chip(), "In control");
    EXPECT_EQ(page.card().chip()->dot(), Theme::dark().positive());
    EXPECT_EQ(primary->text(), "Release keypad");
    EXPECT_TRUE(page.card().explanation()->isVisibleTo(&page.window));
    ASSERT_TRUE(page.card().identifyButton()->isEnabled());

    // Identify: nine notices, the middle one in the attention tone.
    ASSERT_TRUE(settle(rig, [&] { return sim.shownImage(0).has_value() && sim.shownImage(4).has_value(); }));
    const auto before = sim.shown();
    QTest::mouseClick(page.card().identifyButton(), Qt::LeftButton);
    ASSERT_TRUE(settle(rig, [&] {
        const auto now = sim.shown();
        for (size_t key = 0; key < 9; ++key)
            if (now[key].jpeg == before[key].jpeg) return false;
        return true;
    })) << "every key shows its notice";
    const int middle = colouredPixels(sim, 4), first = colouredPixels(sim, 0), second = colouredPixels(sim, 1);
    EXPECT_GT(middle, 20) << "key 5 is written in the attention colour";
    EXPECT_LT(first, 20);
    EXPECT_LT(second, 20);

    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(rig.released());
    ASSERT_TRUE(settle(rig, [&] { return page.chip() == "Not driven by Vazadar"; }));
    EXPECT_EQ(primary->text(), "Take over keypad");
    EXPECT_FALSE(page.card().identifyButton()->isEnabled());

    page.window.hide();
    EXPECT_EQ(controller.previewClients(), 0) << "hiding the window leaves the preview";
    page.window.show();
    EXPECT_EQ(controller.previewClients(), 1);
    delete page.page;
    EXPECT_EQ(controller.previewClients(), 0) << "a page that goes leaves the preview";
}

TEST(KeypadPage, StoredChoicesReachThePreferencesFileAndARestartedController) {
    ControllerRig rig;
    rig.make();
    const auto file = *rig.defaults->file();
    {
        PageRig page(rig);
        page.window.show();
        auto* idle = page.page->idleDimMenu();
        EXPECT_EQ(idle->currentTitle(), "After 10 min") << "the registered default";
        idle->actions()[2]->trigger();
        EXPECT_EQ(idle->currentTitle(), "After 30 min");
        page.page->keysCard()->pressMenu()->actions()[1]->trigger();
        EXPECT_EQ(page.page->keysCard()->pressMenu()->currentTitle(), "Mark as read");
        page.page->keysCard()->lockedModes()->segments()[1]->click();
    }
    const PreferencesStore written(file);
    EXPECT_EQ(written.integer(VazadarSettingsKey::idleDimMinutes), 30);
    EXPECT_EQ(written.string(AppPrefs::pressActionKey), "markRead");
    EXPECT_EQ(written.string(VazadarSettingsKey::lockedMode), "orbs");

    rig.controller.reset();
    rig.defaults = std::make_shared<PreferencesStore>(file);
    auto& restarted = rig.make();
    EXPECT_EQ(restarted.makeFrameTuning().idleDimMinutes, 30);
    EXPECT_EQ(restarted.prefs().pressAction(), PressAction::markRead);
    EXPECT_EQ(restarted.prefs().lockedMode(), LockedMode::orbs);

    // Whole numbers written as doubles (as imported settings are) read as the numbers they are;
    // a value no option has shows no title, and stays what it is.
    rig.defaults->set(VazadarSettingsKey::idleDimMinutes, 5.0);
    rig.defaults->set(VazadarSettingsKey::recencyMinutes, 240.0);
    rig.defaults->set(AppPrefs::pressActionKey, "launchRocket");
    PageRig page(rig);
    page.window.show();
    EXPECT_EQ(page.page->idleDimMenu()->currentTitle(), "After 5 min");
    EXPECT_EQ(page.page->sessionsCard()->recencyMenu()->currentTitle(), "4 hours");
    EXPECT_EQ(page.page->keysCard()->pressMenu()->currentTitle(), "");
    rig.defaults->set(VazadarSettingsKey::idleDimMinutes, 7);
    rig.defaults->set(VazadarSettingsKey::recencyMinutes, 90);
    ASSERT_TRUE(settle(rig, [&] { return page.page->sessionsCard()->recencyMenu()->currentTitle() == "90 min"; }));
    EXPECT_EQ(page.page->idleDimMenu()->currentTitle(), "");
    EXPECT_EQ(page.page->sessionsCard()->recencyMenu()->actions().size(), 7u);
    EXPECT_EQ(restarted.prefs().pressAction(), PressAction::openSession) << "read as opening the session";
}

TEST(KeypadPage, GroupingByAgentListsTheTopicsOfTheTrackedSessions) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    PageRig page(rig);
    page.window.show();
    auto& sessions = *page.page->sessionsCard();
    EXPECT_FALSE(sessions.topicGroup()->isVisibleTo(&page.window)) << "no grouping: no topic rows";

    const auto token = rig.defaults->string(VazadarSettingsKey::hookToken).value_or("");
    auto client = testing::HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(testing::postRequest("/h/" + token + "/UserPromptSubmit", R"({"session_id":"topic-1","prompt":"hi"})"));
    ASSERT_TRUE(client.readToEnd().has_value());
    ASSERT_TRUE(settle(rig, [&] { return controller.sessions().size() == 1; }));

    sessions.groupingMenu()->actions()[1]->trigger();  // Agent
    ASSERT_TRUE(settle(rig, [&] { return sessions.topicGroup()->isVisibleTo(&page.window); }));
    auto stored = TopicPreferences::load(*rig.defaults);
    EXPECT_EQ(stored.groupBy, TopicGrouping::agent);
    EXPECT_EQ(stored.startingTopicID, "all");
    ASSERT_TRUE(settle(rig, [&] {
        const auto& lines = sessions.topicLines();
        return std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.name == "Claude Code" && l.members == 1; });
    })) << "the tracker's topics, with their counts";
    // The start menu offers the catalog's topics; choosing one freezes its definition.
    ASSERT_TRUE(settle(rig, [&] { return sessions.startMenu()->actions().size() >= 2; }));
    const auto& catalog = controller.topicCatalog();
    const auto agentTopic = std::find_if(catalog.topics.begin(), catalog.topics.end(),
                                         [](const TopicSnapshot& t) { return t.definition.id != "all"; });
    ASSERT_NE(agentTopic, catalog.topics.end());
    const auto index = size_t(agentTopic - catalog.topics.begin());
    sessions.startMenu()->actions()[index]->trigger();
    stored = TopicPreferences::load(*rig.defaults);
    EXPECT_EQ(stored.startingTopicID, agentTopic->definition.id);
    EXPECT_EQ(stored.startingDefinition, agentTopic->definition);
    // A new grouping starts over in "all".
    sessions.groupingMenu()->actions()[3]->trigger();  // Host
    stored = TopicPreferences::load(*rig.defaults);
    EXPECT_EQ(stored.groupBy, TopicGrouping::host);
    EXPECT_EQ(stored.startingTopicID, "all");
    EXPECT_FALSE(stored.startingDefinition.has_value());
    sessions.groupingMenu()->actions()[0]->trigger();
    ASSERT_TRUE(settle(rig, [&] { return !sessions.topicGroup()->isVisibleTo(&page.window); }));
}

KeypadTab* keypadPage(WindowOpeners& windows) {
    auto* root = windows.settingsRoot();
    return root ? dynamic_cast<KeypadTab*>(root->shell()->content()) : nullptr;
}

TEST(KeypadPage, OpenedByURLTheLinkFieldGroupingAndPreviewClients) {
    testing::ShellRig shell(true, nullptr, ControllerRigOptions{.requiresAccount = true});
    auto& rig = shell.rig;
    auto& windows = shell.surfaces->windows();
    windows.setPrefersDark([] { return true; });
    URLCommandHandler urls(rig.controller, [&] { return shell.surfaces.get(); });

    ASSERT_TRUE(urls.handle("vazadar://settings/keypad"));
    auto* page = keypadPage(windows);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rig.controller->previewClients(), 1);
    EXPECT_TRUE(page->deviceRow()->keypadCard()->focusBorder());
    EXPECT_FALSE(page->deviceRow()->phoneCard()->focusBorder());

    // An invalid link shows why and stores nothing; a valid one is stored as typed.
    auto& keys = *page->keysCard();
    QTest::keyClicks(keys.linkField(), "http://example.com");
    EXPECT_TRUE(keys.errorLine()->isVisibleTo(page));
    EXPECT_EQ(keys.errorLine()->text(), "Use https:// for web links. Plain http:// works only for localhost.");
    EXPECT_FALSE(rig.defaults->string(VazadarSettingsKey::emptyKeyURL).value_or("").size());
    QTest::mouseClick(keys.clearButton(), Qt::LeftButton);
    EXPECT_EQ(keys.linkField()->text(), "");
    EXPECT_FALSE(keys.clearButton()->isEnabled());
    QTest::keyClicks(keys.linkField(), "https://example.com/board");
    EXPECT_FALSE(keys.errorLine()->isVisibleTo(page));
    EXPECT_EQ(rig.defaults->string(VazadarSettingsKey::emptyKeyURL), "https://example.com/board");
    EXPECT_TRUE(keys.clearButton()->isEnabled());

    // Grouping by agent brings the start row.
    auto& sessions = *page->sessionsCard();
    sessions.groupingMenu()->actions()[1]->trigger();
    // The start row follows once the controller's catalog has the new grouping's topics.
    ASSERT_TRUE(settle(rig, [&] {
        return sessions.topicGroup()->isVisibleTo(page) && !sessions.startMenu()->currentTitle().isNull();
    }));

    // The phone command scrolls to the phone card and marks it.
    ASSERT_TRUE(urls.handle("vazadar://settings/phone"));
    EXPECT_EQ(keypadPage(windows), page) << "the same page";
    EXPECT_TRUE(page->deviceRow()->phoneCard()->focusBorder());
    EXPECT_FALSE(page->deviceRow()->keypadCard()->focusBorder());
    ASSERT_TRUE(settle(rig, [&] { return windows.settingsRoot()->shell()->lastDeviceScrollTarget().has_value(); }));

    // Leaving the page and coming back, twice, and closing the window.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(urls.handle("vazadar://settings/check-setup"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rig.controller->previewClients(), 0) << round;
        ASSERT_TRUE(urls.handle("vazadar://settings/keypad"));
        EXPECT_EQ(rig.controller->previewClients(), 1) << round;
    }
    windows.settingsWindow()->close();
    EXPECT_EQ(rig.controller->previewClients(), 0) << "closing the window leaves the preview";
    ASSERT_TRUE(urls.handle("vazadar://settings/keypad"));
    EXPECT_EQ(rig.controller->previewClients(), 1);
    windows.settingsWindow()->close();
    EXPECT_EQ(rig.controller->previewClients(), 0);
    EXPECT_EQ(rig.defaults->string(VazadarSettingsKey::emptyKeyURL), "https://example.com/board")
        << "the link stays stored";
}

TEST(LegendCell, AStillOrbOfTheActivityWithItsWordAndMotion) {
    testing::qtTestApplication();
    OrbImageProvider provider([] { return 1000.0; }, 15, "com.vazadar.test", [] { return false; });
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    const auto palette = Appearance::standard().paletteSpec(AgentKind::codex);
    auto* cell = new LegendCell(&provider, KeypadTheme::ember, SessionActivity::waitingPermission, palette, &window);
    EXPECT_EQ(cell->title()->text(), "Waiting for approval");
    EXPECT_EQ(cell->caption()->text(), "sonar ring 1.6 s");
    const auto& state = cell->orb()->state();
    EXPECT_EQ(state.theme, KeypadTheme::ember);
    EXPECT_EQ(state.palette, palette);
    EXPECT_EQ(state.activity, SessionActivity::waitingPermission);
    EXPECT_EQ(state.since, Date::distantPast());
    EXPECT_EQ(state.id, "popover-orb");
    EXPECT_EQ(state.agent, AgentKind::claudeCode);
    EXPECT_EQ(state.host, "local");
    EXPECT_EQ(state.pixels, 92);
    EXPECT_TRUE(state.followsReduceMotion);
    EXPECT_EQ(cell->orb()->size(), QSize(46, 46));
    window.resize(300, 60);
    window.show();
    provider.setVisible(true);
    provider.refresh(true);
    ASSERT_TRUE(testing::waitFor([&] {
        QCoreApplication::processEvents();
        return !cell->orb()->shownImage().isNull();
    })) << "the still orb is drawn";
    EXPECT_FALSE(cell->orb()->isAnimating());
}

}  // namespace
}  // namespace vazadar
