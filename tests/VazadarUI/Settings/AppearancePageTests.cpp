// The Appearance page over the real controller in a temporary home: each control stores its
// setting (read back from the preferences file), picked state colours through a stand-in
// picker, settings changed elsewhere while the page is open, the popover layout, and a picked
// working colour reaching the simulated keypad.
#include <gtest/gtest.h>

#include <QAction>
#include <QSlider>
#include <QTest>

#include <optional>

#include "Vazadar/VazadarApp/Settings/AppearancePageRules.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsHintRow.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsMenu.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"
#include "Vazadar/VazadarUI/Settings/Appearance/AppearanceTab.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/LegendCell.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/HookSocketClient.hpp"

namespace vazadar {
namespace {

using testing::ControllerRig;
using testing::ControllerRigOptions;
using Key = VazadarSettingsKey;

template <class F>
bool settle(ControllerRig& rig, F done) {
    return rig.runUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

// The page over the rig's controller, its colour picker answering `picked`.
struct PageRig {
    explicit PageRig(ControllerRig& controllerRig, bool withController = true) : rig(controllerRig) {
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 1800);
        AppearanceTab::Options options;
        if (withController)
            options.chooseLayout = [this](PopoverLayoutPreference layout) { rig.controller->choosePopoverLayout(layout); };
        options.picker = [this](const QColor& current, const QString& title, QWidget*) {
            offered = current;
            offeredTitle = title;
            return picked;
        };
        page = new AppearanceTab(rig.defaults, std::move(options), &window);
        page->resize(760, 1800);
        window.show();
    }
    // What the preferences file holds now.
    PreferencesStore file() const { return PreferencesStore(*rig.defaults->file()); }
    QString hex(size_t row) const { return page->colourRows()[row].hex->text(); }

    ControllerRig& rig;
    QApplication& app = testing::qtTestApplication();  // before the first widget
    QWidget window;
    AppearanceTab* page;
    std::optional<QColor> picked;
    QColor offered;
    QString offeredTitle;
};

TEST(AppearancePage, StoredChoicesShowAndEachControlStoresItsSetting) {
    ControllerRig rig;
    rig.make();
    rig.defaults->set(Key::keypadTheme, "mochi");
    rig.defaults->set(AppPrefs::desktopMobileTypefaceKey, "comic-sans");
    rig.defaults->set(AppPrefs::keypadTypefaceKey, "inter");
    PageRig p(rig);
    auto& page = *p.page;
    EXPECT_TRUE(page.keyStyle()->isSelected(4)) << "the legacy name shows its successor";
    EXPECT_EQ(rig.defaults->string(Key::keypadTheme), "mochi") << "reading rewrites nothing";
    EXPECT_EQ(page.desktopTypeface()->currentTitle(), "Google Sans Flex");
    EXPECT_EQ(page.keypadTypeface()->currentTitle(), "Inter");
    rig.defaults->set(Key::keypadTheme, "frost");
    page.refresh();
    EXPECT_TRUE(page.keyStyle()->isSelected(0));

    page.keyStyle()->segments()[3]->click();
    page.keypadTypeface()->actions()[7]->trigger();
    EXPECT_EQ(page.keypadTypeface()->currentTitle(), "Atkinson Hyperlegible Next");
    for (auto* cell : page.legend()) EXPECT_EQ(cell->orb()->state().theme, KeypadTheme::ember);

    // Brightness: the slider's ends are the setting's, the read-out a whole percentage.
    EXPECT_EQ(page.brightnessText()->text(), "80%");
    EXPECT_EQ(page.brightnessSlider()->minimum(), 300);
    EXPECT_EQ(page.brightnessSlider()->maximum(), 1000);
    page.brightnessSlider()->setValue(420);
    EXPECT_EQ(page.brightnessText()->text(), "42%");
    page.brightnessSlider()->setValue(100);
    EXPECT_EQ(page.brightnessText()->text(), "30%");

    // Glyphs: both switches every time; the hint only by state with no glyph.
    page.glyphs()->segments()[0]->click();
    EXPECT_EQ(rig.defaults->boolean(Key::keyGlyphs), false);
    EXPECT_EQ(rig.defaults->boolean(Key::providerAppIcons), false);
    EXPECT_FALSE(page.noGlyphHint()->isVisibleTo(&p.window)) << "never while coloured by agent";
    page.glyphs()->segments()[1]->click();
    EXPECT_EQ(rig.defaults->boolean(Key::keyGlyphs), true);
    EXPECT_EQ(rig.defaults->boolean(Key::providerAppIcons), false);

    const auto file = p.file();
    EXPECT_EQ(file.string(Key::keypadTheme), "ember");
    EXPECT_EQ(file.string(AppPrefs::keypadTypefaceKey), "atkinson-hyperlegible-next");
    EXPECT_EQ(file.number(Key::brightness), 0.3);
    EXPECT_EQ(file.boolean(Key::keyGlyphs), true);
    EXPECT_EQ(file.boolean(Key::providerAppIcons), false);
    ASSERT_TRUE(settle(rig, [&] { return rig.controller->makeFrameTuning().keypadTheme == KeypadTheme::ember; }))
        << "the application applies the stored key style";
}

TEST(AppearancePage, ColouringByStateEditsTheFourColoursAndTheLegendFollows) {
    ControllerRig rig;
    rig.make();
    rig.defaults->set(Key::oneAlarmColour, true);
    PageRig p(rig);
    auto& page = *p.page;
    EXPECT_FALSE(page.colourEditor()->isVisibleTo(&p.window));
    EXPECT_TRUE(page.oneAlarmSwitch()->isEnabled());
    EXPECT_EQ(page.oneAlarmRow()->caption()->text(), "A session that waits for you glows the same colour, whichever agent runs it.");
    for (auto* cell : page.legend()) EXPECT_EQ(cell->orb()->state().palette, AdapterPaletteSpec::claudeCode);

    page.colourKeysBy()->segments()[1]->click();
    EXPECT_EQ(rig.defaults->string(Key::colourKeysBy), "state");
    EXPECT_TRUE(page.colourEditor()->isVisibleTo(&p.window));
    EXPECT_FALSE(page.oneAlarmSwitch()->isEnabled());
    EXPECT_TRUE(page.oneAlarmSwitch()->isChecked());
    EXPECT_EQ(rig.defaults->boolean(Key::oneAlarmColour), true) << "disabled, not changed";
    EXPECT_EQ(page.oneAlarmRow()->caption()->text(), "With Colour keys by State, waiting keys use your Waiting for you colour.");
    EXPECT_EQ(p.hex(0), "#22c55e");
    EXPECT_EQ(p.hex(1), "#eab308");
    EXPECT_FALSE(page.resetButton()->isEnabled());

    // Pure blue for working: all four stored, the legend redrawn at once.
    p.picked = QColor(0, 0, 255);
    page.colourRows()[1].well->click();
    EXPECT_EQ(p.offered, QColor(0xEA, 0xB3, 0x08));
    EXPECT_EQ(p.offeredTitle, "Key colour when working");
    const auto expected = JSON{{"done", "#22c55e"}, {"working", "#0000ff"}, {"waiting", "#ef4444"}, {"idle", "#6b7280"}};
    EXPECT_EQ(p.file().dictionary(Key::stateColours), expected);
    EXPECT_EQ(p.hex(1), "#0000ff");
    EXPECT_TRUE(page.resetButton()->isEnabled());
    StateColours blue;
    blue.working = 0x0000FF;
    for (auto* cell : page.legend()) EXPECT_EQ(cell->orb()->state().palette, AdapterPaletteSpec::fromStateColours(blue));

    // The same colour again, a cancelled picker and a colour with no sRGB form write nothing.
    int writes = 0;
    const auto counter = rig.defaults->addObserver([&](const std::string& key) { writes += key == Key::stateColours; });
    page.colourRows()[1].well->click();
    p.picked = std::nullopt;
    page.colourRows()[0].well->click();
    page.pickColour(2, QColor());
    // Components rounded half away from zero and clamped: 0.5/255 of red rounds up.
    page.pickColour(3, QColor::fromRgbF(0.5f / 255, 1, 0.2f));
    rig.defaults->removeObserver(counter);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(p.hex(3), "#01ff33");

    // Reset removes the key; colours stored explicitly as the standard ones keep it disabled.
    page.resetButton()->click();
    EXPECT_FALSE(rig.defaults->hasStoredValue(Key::stateColours));
    EXPECT_FALSE(p.file().hasStoredValue(Key::stateColours));
    EXPECT_EQ(p.hex(1), "#eab308");
    EXPECT_FALSE(page.resetButton()->isEnabled());
    rig.defaults->set(Key::stateColours, StateColours::defaults().dictionaryRepresentation());
    ASSERT_TRUE(settle(rig, [&] { return true; }));
    EXPECT_FALSE(page.resetButton()->isEnabled());

    // No glyph while coloured by state: the hint; initials take it away.
    page.glyphs()->segments()[0]->click();
    EXPECT_TRUE(page.noGlyphHint()->isVisibleTo(&p.window));
    page.glyphs()->segments()[1]->click();
    EXPECT_FALSE(page.noGlyphHint()->isVisibleTo(&p.window));

    page.colourKeysBy()->segments()[0]->click();
    EXPECT_FALSE(page.colourEditor()->isVisibleTo(&p.window));
    EXPECT_TRUE(page.oneAlarmSwitch()->isEnabled());
    QTest::mouseClick(page.oneAlarmSwitch(), Qt::LeftButton);
    EXPECT_EQ(p.file().boolean(Key::oneAlarmColour), false);
}

TEST(AppearancePage, SettingsWrittenElsewhereShowWhileThePageIsOpen) {
    ControllerRig rig;
    rig.make();
    PageRig p(rig);
    auto& page = *p.page;
    // As an import or a sync writes them.
    rig.defaults->setValues({{std::string(Key::colourKeysBy), "state"},
                             {std::string(Key::stateColours), JSON{{"done", "#112233"}, {"working", "not a colour"}}},
                             {std::string(Key::brightness), 0.55},
                             {std::string(AppPrefs::popoverLayoutKey), "list"}});
    ASSERT_TRUE(settle(rig, [&] { return p.hex(0) == "#112233"; }));
    EXPECT_EQ(p.hex(1), "#eab308") << "an entry that does not parse keeps its own colour";
    EXPECT_TRUE(page.colourEditor()->isVisibleTo(&p.window));
    EXPECT_EQ(page.brightnessText()->text(), "55%");
    EXPECT_EQ(page.brightnessSlider()->value(), 550);
    EXPECT_EQ(page.layoutChoice(), PopoverLayoutPreference::list);
    EXPECT_EQ(page.layoutMenu()->currentTitle(), "List");
    EXPECT_EQ(page.legend()[5]->orb()->state().palette.stateColour(SessionActivity::done), 0x112233u);
}

TEST(AppearancePage, ChoosingALayoutCancelsAHeldPopoverKeyAndAppliesAtOnce) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    PageRig p(rig);
    const auto generation = controller.popoverLayout().generation;
    controller.keyInput().setPopoverKey(4);
    p.page->layoutMenu()->actions()[3]->trigger();  // Landscape 4×2
    EXPECT_EQ(p.file().string(AppPrefs::popoverLayoutKey), "landscape");
    EXPECT_FALSE(controller.keyInput().popoverKey().has_value()) << "the held key is let go";
    EXPECT_GT(controller.popoverLayout().generation, generation) << "laid out again without waiting";
    EXPECT_EQ(p.page->layoutChoice(), PopoverLayoutPreference::landscape);
    EXPECT_EQ(p.page->layoutMenu()->currentTitle(), QString::fromUtf8("Landscape 4\u00D72"));
}

TEST(AppearancePage, WithoutAControllerALayoutIsOnlyStored) {
    ControllerRig rig;
    rig.make();
    PageRig p(rig, false);
    const auto generation = rig.controller->popoverLayout().generation;
    p.page->layoutMenu()->actions()[3]->trigger();
    EXPECT_EQ(rig.defaults->string(AppPrefs::popoverLayoutKey), "landscape");
    EXPECT_EQ(rig.controller->popoverLayout().generation, generation);
}

// Pixels of the simulator's keys that are clearly blue.
int bluePixels(KeypadSim& sim) {
    int count = 0;
    for (int key = 0; key < 9; ++key) {
        const auto image = sim.shownImage(key);
        if (!image) continue;
        for (size_t i = 0; i + 2 < image->rgb.size(); i += 3)
            if (image->rgb[i + 2] > image->rgb[i] + 80 && image->rgb[i + 2] > image->rgb[i + 1] + 40) ++count;
    }
    return count;
}

TEST(AppearancePage, APickedWorkingColourReachesAWorkingSessionsKey) {
    ControllerRig rig;
    auto& controller = rig.make();
    controller.start();
    ASSERT_TRUE(rig.seized());
    const auto token = rig.defaults->string(Key::hookToken).value_or("");
    auto client = testing::HookSocketClient::unixSocket(controller.hookSocketPath());
    client.write(testing::postRequest("/h/" + token + "/UserPromptSubmit", R"({"session_id":"blue-1","prompt":"hi"})"));
    ASSERT_TRUE(client.readToEnd().has_value());
    ASSERT_TRUE(settle(rig, [&] { return controller.sessions().size() == 1; }));
    auto& sim = *rig.sim->sim;
    ASSERT_TRUE(settle(rig, [&] { return sim.commits() > 0; }));
    EXPECT_LT(bluePixels(sim), 30) << "Claude Code's own colours hold no blue";

    PageRig p(rig);
    p.page->colourKeysBy()->segments()[1]->click();
    p.picked = QColor(0, 0, 255);
    p.page->colourRows()[1].well->click();
    ASSERT_TRUE(settle(rig, [&] { return bluePixels(sim) > 200; })) << "the working session's key turns blue";
}

}  // namespace
}  // namespace vazadar
