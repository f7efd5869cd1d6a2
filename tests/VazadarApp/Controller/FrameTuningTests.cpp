#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/FrameTuning.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using vazadar::testing::TempFolder;

namespace {

using Key = VazadarSettingsKey;

// Answers an icon for every adapter asked about, whether or not icons are enabled.
class EveryIcon final : public ProviderIconProviding {
public:
    IconMap icons(bool, const std::vector<AdapterAppIcon>& adapters) override { return answer(adapters, "1x"); }
    IconMap retinaIcons(bool, const std::vector<AdapterAppIcon>& adapters) override { return answer(adapters, "2x"); }

private:
    static IconMap answer(const std::vector<AdapterAppIcon>& adapters, const std::string& png) {
        IconMap map;
        for (const auto& adapter : adapters) map.emplace(adapter.agent, png);
        return map;
    }
};

struct Fixture {
    TempFolder folder;
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(folder.path() / "prefs.json");
    AppPrefs prefs{store};
    EveryIcon icons;
    FrameLoopTuning make(FrameTuning::Inputs inputs = {}) { return FrameTuning::make(prefs, inputs, icons); }
};

}  // namespace

TEST(FrameTuning, FramesPerSecondAndIdleMinutesAreClampedFromTheSettings) {
    struct Case {
        std::optional<int64_t> fps;
        int64_t wantFPS;
        std::optional<int64_t> idle;
        int64_t wantIdle;
    };
    const Case cases[] = {
        {std::nullopt, 30, std::nullopt, Key::Default::idleDimMinutes},
        {0, 30, 0, 0},
        {-4, 30, -3, 0},
        {1, 1, 1, 1},
        {29, 29, 60, 60},
        {30, 30, 5, 5},
        {45, 30, 5, 5},
    };
    for (const auto& c : cases) {
        Fixture f;
        if (c.fps) f.store->set(Key::targetFPS, *c.fps);
        if (c.idle) f.store->set(Key::idleDimMinutes, *c.idle);
        const auto tuning = f.make();
        EXPECT_EQ(tuning.fps, c.wantFPS) << c.fps.value_or(-999);
        EXPECT_EQ(tuning.idleDimMinutes, c.wantIdle) << c.idle.value_or(-999);
        EXPECT_EQ(tuning.orbBrightness, 1.0);
        EXPECT_EQ(tuning.textSpeed, 18.0);
    }
}

TEST(FrameTuning, ProviderIconsNeedBothGlyphsAndAppIcons) {
    struct Case {
        bool glyphs;
        bool appIcons;
        bool wantIcons;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    const AgentKind outside("outside-agent");
    for (const auto& c : cases) {
        Fixture f;
        f.store->set(Key::keyGlyphs, c.glyphs);
        f.store->set(Key::providerAppIcons, c.appIcons);
        FrameTuning::Inputs inputs;
        inputs.externalAgents = {outside};
        inputs.adapterIcons = {{outside, "png"}};
        const auto tuning = f.make(inputs);
        EXPECT_EQ(tuning.providerIconPNGs.contains(outside), c.wantIcons) << c.glyphs << c.appIcons;
        EXPECT_EQ(tuning.popoverProviderIconPNGs.contains(outside), c.wantIcons) << c.glyphs << c.appIcons;
        EXPECT_EQ(tuning.keyGlyphs, c.glyphs);
        EXPECT_EQ(tuning.providerAppIcons, c.appIcons);
        // Outside adapters' answers are shown next to the built-in agents'.
        EXPECT_TRUE(tuning.keypadAnswerAgents.contains(outside));
        EXPECT_TRUE(tuning.keypadAnswerAgents.contains(AgentKind::codex));
    }
}

TEST(FrameTuning, ADemoThemeReplacesTheStoredThemesAndADemoAnswerSetTheDefaultOne) {
    Fixture f;
    f.store->set(Key::agentKeypadThemes, JSON::object({{"codex", "dew"}}));
    const auto stored = f.make();
    EXPECT_EQ(stored.agentKeypadThemes.at(AgentKind::codex), KeypadTheme::dew);

    FrameTuning::Inputs demo;
    demo.demoTheme = KeypadTheme::bit;
    demo.demoAnswerAgents = std::unordered_set<AgentKind>{AgentKind::zcode};
    demo.textHidden = true;
    const auto tuning = f.make(demo);
    EXPECT_EQ(tuning.keypadTheme, KeypadTheme::bit);
    EXPECT_TRUE(tuning.agentKeypadThemes.empty());
    EXPECT_EQ(tuning.keypadAnswerAgents, std::unordered_set<AgentKind>{AgentKind::zcode});
    EXPECT_TRUE(tuning.textHidden);
}
