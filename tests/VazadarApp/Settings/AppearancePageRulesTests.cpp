// The Appearance page's rules without a window: choices, stored values read back, the glyph
// switches, picked colours and the legend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/AppearancePageRules.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {
namespace {

using Rules = AppearancePageRules;

std::vector<std::string> labels(const std::vector<Rules::Option>& options) {
    std::vector<std::string> out;
    for (const auto& [raw, label] : options) out.push_back(label);
    return out;
}

TEST(AppearancePageRules, ChoicesInTheirOrder) {
    EXPECT_EQ(labels(Rules::keyStyleOptions()), (std::vector<std::string>{"Frosted", "Bit", "Dew", "Ember", "Neko", "Puff"}));
    EXPECT_EQ(labels(Rules::typefaceOptions()),
              (std::vector<std::string>{"Google Sans Flex", "Google Sans Flex Rounded", "Google Sans Flex Condensed",
                                        "Google Sans Code", "Inter", "Plus Jakarta Sans", "IBM Plex Sans",
                                        "Atkinson Hyperlegible Next"}));
    EXPECT_EQ(Rules::typefaceOptions().back().first, "atkinson-hyperlegible-next");
    EXPECT_EQ(labels(Rules::glyphOptions()), (std::vector<std::string>{"None", "Initials", "App icons"}));
    EXPECT_EQ(labels(Rules::popoverLayoutOptions()),
              (std::vector<std::string>{"Automatic", "Keypad 3\u00D73", "Vertical 2\u00D74", "Landscape 4\u00D72", "List"}));
    EXPECT_EQ(Rules::popoverLayoutOptions()[2].first, "portrait");
}

TEST(AppearancePageRules, StoredKeyStyleTypefacesAndColouringRead) {
    struct Case {
        const char* keypadTheme;
        KeypadTheme theme;
        const char* typeface;
        TypefacePreset desktop, keypad;
        const char* colouring;
        ColourKeysBy colourKeysBy;
    };
    const Case cases[] = {
        {"mochi", KeypadTheme::neko, "inter", TypefacePreset::inter, TypefacePreset::inter, "state", ColourKeysBy::state},
        {"frost", KeypadTheme::frosted, "Inter", TypefacePreset::googleSansFlex,
         TypefacePreset::atkinsonHyperlegibleNext, "State", ColourKeysBy::agent},
        {"", KeypadTheme::frosted, "", TypefacePreset::googleSansFlex, TypefacePreset::atkinsonHyperlegibleNext, "",
         ColourKeysBy::agent},
        {"puff", KeypadTheme::puff, "ibm-plex-sans", TypefacePreset::ibmPlexSans, TypefacePreset::ibmPlexSans, "agent",
         ColourKeysBy::agent},
    };
    for (const auto& c : cases) {
        auto store = std::make_shared<PreferencesStore>();
        store->set("keypadTheme", c.keypadTheme);
        store->set(AppPrefs::desktopMobileTypefaceKey, c.typeface);
        store->set(AppPrefs::keypadTypefaceKey, c.typeface);
        store->set("colourKeysBy", c.colouring);
        const AppPrefs prefs(store);
        EXPECT_EQ(prefs.keypadTheme(), c.theme) << c.keypadTheme;
        EXPECT_EQ(prefs.desktopMobileTypeface(), c.desktop) << c.typeface;
        EXPECT_EQ(prefs.keypadTypeface(), c.keypad) << c.typeface;
        EXPECT_EQ(prefs.colourKeysBy(), c.colourKeysBy) << c.colouring;
    }
}

TEST(AppearancePageRules, GlyphStyleBehindTwoSwitches) {
    struct Case {
        Rules::GlyphSwitches stored;
        KeyGlyphStyle read;
    };
    const Case reads[] = {
        {{false, false}, KeyGlyphStyle::none},
        {{false, true}, KeyGlyphStyle::none},
        {{true, false}, KeyGlyphStyle::initials},
        {{true, true}, KeyGlyphStyle::appIcons},
    };
    for (const auto& c : reads) EXPECT_EQ(Rules::glyphStyle(c.stored), c.read);
    EXPECT_EQ(Rules::glyphSwitches(KeyGlyphStyle::none), (Rules::GlyphSwitches{false, false}));
    EXPECT_EQ(Rules::glyphSwitches(KeyGlyphStyle::initials), (Rules::GlyphSwitches{true, false}));
    EXPECT_EQ(Rules::glyphSwitches(KeyGlyphStyle::appIcons), (Rules::GlyphSwitches{true, true}));

    EXPECT_TRUE(Rules::noGlyphHintShown(ColourKeysBy::state, KeyGlyphStyle::none));
    EXPECT_FALSE(Rules::noGlyphHintShown(ColourKeysBy::state, KeyGlyphStyle::initials));
    EXPECT_FALSE(Rules::noGlyphHintShown(ColourKeysBy::agent, KeyGlyphStyle::none));
}

TEST(AppearancePageRules, PickedColoursRoundHalvesAwayAndClamp) {
    struct Case {
        double r, g, b;
        uint32_t value;
    };
    const Case cases[] = {
        {0, 0, 1, 0x0000FF},
        {1, 1, 1, 0xFFFFFF},
        {0.5 / 255, 1.5 / 255, 254.5 / 255, 0x0102FF},  // halves go up
        {0.49 / 255, 1.49 / 255, 2.51 / 255, 0x000103},
        {-0.2, 1.3, 0.5, 0x00FF80},                       // outside sRGB's range: clamped
        {34 / 255.0, 197 / 255.0, 94 / 255.0, 0x22C55E},
    };
    for (const auto& c : cases) EXPECT_EQ(Rules::colourValue(c.r, c.g, c.b), c.value) << c.r << " " << c.g << " " << c.b;

    const StateColours standard;
    EXPECT_EQ(Rules::pick(standard, "working", 0xEAB308), std::nullopt) << "the same colour writes nothing";
    EXPECT_EQ(Rules::pick(standard, "sleeping", 0x123456), std::nullopt);
    const auto blue = Rules::pick(standard, "working", 0x0000FF);
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->dictionaryRepresentation().dump(),
              R"({"done":"#22c55e","idle":"#6b7280","waiting":"#ef4444","working":"#0000ff"})");
}

TEST(AppearancePageRules, BrightnessReadOutAndLegend) {
    const std::pair<double, const char*> cases[] = {{0.8, "80%"}, {0.3, "30%"}, {1.0, "100%"}, {0.42, "42%"}, {0.555, "56%"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(Rules::brightnessText(value), text) << value;

    using A = SessionActivity;
    EXPECT_EQ(Rules::legendActivities(),
              (std::array<SessionActivity, 12>{A::thinking, A::tool, A::streaming, A::waitingPermission,
                                               A::waitingQuestion, A::done, A::error, A::compacting, A::idle,
                                               A::starting, A::offline, A::empty}));
    StateColours colours;
    colours.working = 0x0000FF;
    EXPECT_EQ(Rules::legendPalette(ColourKeysBy::state, colours), AdapterPaletteSpec::fromStateColours(colours));
    EXPECT_EQ(Rules::legendPalette(ColourKeysBy::agent, colours), AdapterPaletteSpec::claudeCode);
}

}  // namespace
}  // namespace vazadar
