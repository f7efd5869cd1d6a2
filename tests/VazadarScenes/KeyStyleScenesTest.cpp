#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Scripts/CharacterLoopFit.hpp"
#include "VazadarScenes/Scripts/KeyStyleScenes.hpp"
#include "VazadarScenes/Scripts/StateScenes.hpp"
#include "tests/VazadarScenes/SceneFixtures.hpp"

namespace vazadar {
namespace {

TEST(KeyStyleScenesTest, SegmentRule) {
    const Scene scene = keyStylesScene(KeypadTheme::frosted, SiteMatte::dark);
    const auto start = scene.sessions(0);
    ASSERT_EQ(start.size(), 8u);
    EXPECT_EQ(start[0].id, "ks1");
    EXPECT_EQ(start[7].id, "ks8");
    EXPECT_EQ(start[0].activity, SessionActivity::thinking);
    EXPECT_EQ(start[0].activitySince, sceneEpoch);
    EXPECT_EQ(start[0].statusDetail, std::string("local \xC2\xB7 api-server"));

    const auto three = scene.sessions(3);
    EXPECT_EQ(three[0].activity, SessionActivity::tool);
    EXPECT_EQ(three[0].activitySince, sceneDate(3));
    EXPECT_EQ(three[0].toolKind, ToolKind::edit);
    EXPECT_EQ(three[0].statusDetail, std::nullopt);

    const auto again = scene.sessions(12);
    EXPECT_EQ(again[0].activity, SessionActivity::thinking);
    EXPECT_EQ(again[0].activitySince, sceneDate(12));

    EXPECT_EQ(scene.sessions(11.5)[1].activity, SessionActivity::idle);
    EXPECT_EQ(scene.sessions(11.5)[1].activitySince, sceneDate(11));
    EXPECT_EQ(scene.sessions(12.5)[1].activitySince, sceneDate(12));

    const auto one = scene.sessions(1);
    EXPECT_EQ(one[3].activity, SessionActivity::done);
    EXPECT_EQ(one[3].messageText, std::string("Updated the menu layout."));
    EXPECT_EQ(one[3].messageID, std::string("ks4-msg"));

    const auto six = scene.sessions(6);
    EXPECT_EQ(six[5].toolLabel, std::string("Read  src/cache.ts"));
    EXPECT_EQ(six[5].toolKind, ToolKind::read);
    const auto nine = scene.sessions(9.5);
    EXPECT_EQ(nine[5].activity, SessionActivity::idle);
    EXPECT_EQ(nine[5].activitySince, sceneDate(9));
    EXPECT_EQ(nine[6].activity, SessionActivity::thinking);
    EXPECT_EQ(nine[6].statusDetail, std::string("rollup by week"));
    EXPECT_EQ(nine[7].toolKind, ToolKind::shell);

    // Before the scene starts the rule still folds into the cycle.
    const auto before = scene.sessions(-0.5);
    EXPECT_EQ(before[0].activity, SessionActivity::thinking);
    EXPECT_EQ(before[0].activitySince, sceneDate(-2));
}

TEST(KeyStyleScenesTest, RowsWithoutSegmentsAreLeftOut) {
    std::vector<KeyStyleRow> rows = keyStyleSessionRows();
    rows[2].segments.clear();
    const auto sessions = keyStyleSessions(rows, 12, 1, KeyStyleIDs{"x", 0});
    ASSERT_EQ(sessions.size(), 7u);
    EXPECT_EQ(sessions[1].id, "x1");
    EXPECT_EQ(sessions[2].id, "x3");
    EXPECT_EQ(sessions[2].slot, 3);
}

TEST(KeyStyleScenesTest, SceneNamesAndParameters) {
    struct Case {
        KeypadTheme theme;
        SiteMatte matte;
        const char* name;
    };
    for (const auto& c : {Case{KeypadTheme::neko, SiteMatte::light, "key-styles-neko-101-light"},
                          Case{KeypadTheme::frosted, SiteMatte::dark, "key-styles-frosted-101-dark"},
                          Case{KeypadTheme::ember, SiteMatte::dark, "key-styles-ember-101-dark"}}) {
        const Scene scene = keyStylesScene(c.theme, c.matte);
        EXPECT_EQ(scene.name, c.name);
        EXPECT_EQ(scene.theme, c.theme);
        EXPECT_EQ(scene.duration, 12.0);
        EXPECT_EQ(scene.loop, LoopKind::crossfade);
        EXPECT_EQ(scene.poster, 195);
        EXPECT_TRUE(scene.holdsScriptedPositions);
        EXPECT_EQ(scene.framing, Framing::pad);
        EXPECT_EQ(scene.colourKeysBy, ColourKeysBy::agent);
    }
}

// The fitted loop of every themed state scene, worked out by hand from the period table.
TEST(KeyStyleScenesTest, ThemedStateLoopsFitTheCharacters) {
    struct Fit {
        LoopKind loop;
        double duration;
    };
    constexpr auto E = LoopKind::exact;
    constexpr auto X = LoopKind::crossfade;
    const char* states[] = {"permission", "question", "error", "tool",  "streaming",
                            "thinking",   "compacting", "done", "idle", "offline"};
    struct ThemeRow {
        KeypadTheme theme;
        Fit fits[10];
    };
    const ThemeRow table[] = {
        {KeypadTheme::bit,
         {{E, 2.4}, {E, 2.4}, {E, 4.8}, {E, 7.2}, {E, 3.6}, {X, 4.0}, {E, 4.0}, {E, 8.0}, {E, 8.0}, {E, 4.0}}},
        {KeypadTheme::dew,
         {{E, 2.4}, {E, 2.8}, {E, 5.2}, {E, 6.0}, {E, 3.2}, {E, 7.2}, {E, 4.0}, {E, 9.6}, {X, 6.0}, {E, 4.0}}},
        {KeypadTheme::ember,
         {{X, 4.0}, {X, 4.0}, {X, 4.0}, {X, 5.2}, {X, 4.0}, {X, 4.0}, {X, 4.0}, {X, 8.0}, {X, 6.0}, {X, 4.0}}},
        {KeypadTheme::neko,
         {{E, 1.6}, {E, 2.8}, {E, 4.0}, {E, 5.6}, {E, 4.8}, {X, 4.0}, {E, 4.0}, {E, 9.6}, {E, 8.0}, {E, 4.0}}},
        {KeypadTheme::puff,
         {{E, 2.4}, {X, 4.0}, {E, 4.8}, {X, 5.2}, {X, 4.0}, {E, 4.8}, {E, 3.6}, {X, 8.0}, {X, 6.0}, {E, 4.0}}},
    };
    const auto bases = stateScenes();
    for (const auto& row : table) {
        for (size_t i = 0; i < 10; ++i) {
            const std::string base = std::string("state-") + states[i];
            const std::string name = base + "-" + std::string(toString(row.theme)) + "-110";
            SCOPED_TRACE(name);
            const auto scene = themedStateScene(base, name, row.theme);
            ASSERT_TRUE(scene.has_value());
            EXPECT_EQ(scene->name, name);
            EXPECT_EQ(scene->theme, row.theme);
            EXPECT_EQ(scene->loop, row.fits[i].loop);
            EXPECT_NEAR(scene->duration, row.fits[i].duration, 1e-9);
            if (scene->loop == LoopKind::exact) {
                EXPECT_NEAR(scene->duration * 30, std::round(scene->duration * 30), 1e-6);
            }
            // The rest is the base's.
            EXPECT_EQ(scene->framing, Framing::orbCrop);
            EXPECT_TRUE(scene->textHidden);
            EXPECT_EQ(scene->poster, bases[i].poster);
            EXPECT_EQ(scene->sessions(0), bases[i].sessions(0));
            EXPECT_FALSE(scene->ordersSessionsInScene);
            EXPECT_EQ(scene->pressGate, std::nullopt);
        }
    }
    EXPECT_EQ(themedStateScene("state-unknown", "x", KeypadTheme::bit), std::nullopt);
}

TEST(KeyStyleScenesTest, LoopFitBoundsAndTolerances) {
    struct Case {
        double duration;
        std::optional<double> period;
        LoopKind loop;
        double fitted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.6, std::nullopt, LoopKind::crossfade, 4.0},  // no period
        {6.0, std::nullopt, LoopKind::crossfade, 6.0},  // never shorter than the base
        {1.0, 0.0, LoopKind::crossfade, 4.0},
        {1.0, -1.2, LoopKind::crossfade, 4.0},
        {1.0, nan, LoopKind::crossfade, 4.0},
        {1.0, 8.0, LoopKind::exact, 8.0},  // 8 s itself is a period
        {1.0, 8.0000001, LoopKind::crossfade, 4.0},
        {2.4, 1.2, LoopKind::exact, 2.4},        // exactly two periods
        {2.4000001, 1.2, LoopKind::exact, 3.6},  // a hair more needs a third
        {2.4 + 1e-10, 1.2, LoopKind::exact, 2.4},  // within the covering slack
        {1.0, 1.01, LoopKind::exact, 10.1},      // 30.3 frames a period: ten periods make whole frames
        {1.0, 1.0 / 7, LoopKind::exact, 1.0},    // seven periods
        {63 * 1.01, 1.01, LoopKind::exact, 64 * 1.01},  // 63 periods: 64 is the last multiple, taken untested
        {100.0, 1.01, LoopKind::exact, 100 * 1.01},     // beyond 63 periods no frame fitting
        {0.5, 1.2, LoopKind::exact, 1.2},
        {-3.0, 1.2, LoopKind::exact, 1.2},
        {nan, 1.2, LoopKind::crossfade, 4.0},
        {inf, 1.2, LoopKind::crossfade, inf},
        {1e300, 1e-3, LoopKind::crossfade, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " / " + (c.period ? std::to_string(*c.period) : "none"));
        const auto fit = characterLoopFit(testing::probeScene(c.duration), c.period);
        EXPECT_EQ(fit.loop, c.loop);
        if (std::isinf(c.fitted)) {
            EXPECT_EQ(fit.duration, c.fitted);
        } else {
            EXPECT_NEAR(fit.duration, c.fitted, 1e-9);
        }
    }
    // A period that never makes whole frames stops at 64 periods.
    const double odd = 0.1234567;
    EXPECT_NEAR(characterLoopFit(testing::probeScene(0.1), odd).duration, 64 * odd, 1e-12);
}

TEST(KeyStyleScenesTest, PeriodTable) {
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::bit, SessionActivity::waitingPermission), 1.2);
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::puff, SessionActivity::idle), 36.0);
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::ember, SessionActivity::done), 47.6);
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::ember, SessionActivity::tool), std::nullopt);
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::frosted, SessionActivity::tool), std::nullopt);
    EXPECT_EQ(characterLoopPeriod(KeypadTheme::neko, SessionActivity::empty), std::nullopt);
    int entries = 0;
    for (KeypadTheme theme : allCases<KeypadTheme>)
        for (SessionActivity activity : sessionActivityAllCases)
            entries += characterLoopPeriod(theme, activity).has_value();
    EXPECT_EQ(entries, 44);
}

}  // namespace
}  // namespace vazadar
