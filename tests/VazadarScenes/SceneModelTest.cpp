#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarScenes/Model/DemoPressGate.hpp"
#include "VazadarScenes/Model/LoopKind.hpp"
#include "VazadarScenes/Model/Media.hpp"
#include "VazadarScenes/Model/Scene.hpp"
#include "VazadarScenes/Model/SceneClock.hpp"
#include "VazadarScenes/Model/SiteMatte.hpp"
#include "tests/VazadarScenes/SceneFixtures.hpp"

namespace vazadar {
namespace {

TEST(SceneModelTest, RawValuesMatchExactly) {
    EXPECT_EQ(fromString<LoopKind>("exact"), LoopKind::exact);
    EXPECT_EQ(fromString<LoopKind>("crossfade"), LoopKind::crossfade);
    EXPECT_EQ(fromString<LoopKind>("none"), LoopKind::none);
    for (const char* other : {"Exact", "EXACT", "exact ", "", "cross-fade"})
        EXPECT_EQ(fromString<LoopKind>(other), std::nullopt) << other;
    for (LoopKind kind : allCases<LoopKind>) EXPECT_EQ(fromString<LoopKind>(toString(kind)), kind);
    EXPECT_EQ(sizeof(LoopKind), 1u);

    EXPECT_EQ(fromString<SiteMatte>("dark"), SiteMatte::dark);
    EXPECT_EQ(fromString<SiteMatte>("light"), SiteMatte::light);
    EXPECT_EQ(fromString<SiteMatte>("Dark"), std::nullopt);
    EXPECT_EQ(siteMatteAllCases[0], SiteMatte::dark);
    EXPECT_EQ(siteMatteAllCases[1], SiteMatte::light);
}

TEST(SceneModelTest, FrameCountsRoundHalvesAwayFromZero) {
    struct Case {
        double duration;
        int64_t frames;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int64_t top = std::numeric_limits<int64_t>::max();
    const int64_t bottom = std::numeric_limits<int64_t>::min();
    for (const auto& c : {Case{12.0, 360}, Case{1.6, 48}, Case{9.6, 288}, Case{60.0, 1800}, Case{0, 0},
                          Case{1.0 / 60, 1}, Case{-1.0 / 60, -1}, Case{0.05, 2}, Case{nan, 0}, Case{inf, top},
                          Case{-inf, bottom}, Case{1e300, top}})
        EXPECT_EQ(testing::probeScene(c.duration).frameCount(), c.frames) << c.duration;
}

TEST(SceneModelTest, CanvasFollowsFraming) {
    EXPECT_EQ(testing::probeScene(1, Framing::pad).canvasPixels(), 868);
    EXPECT_EQ(testing::probeScene(1, Framing::orbCrop).canvasPixels(), 288);
    EXPECT_EQ(Media::padCanvas, 3 * Media::keyEdge + 2 * Media::keyGap);
}

TEST(SceneModelTest, SceneTimeZeroIsTheEpoch) {
    EXPECT_EQ(CivilTime::of(sceneEpoch, TimeZone::utc()).internetDateTime(), "2025-12-03T07:36:00Z");
    EXPECT_EQ(CivilTime::of(sceneDate(-12), TimeZone::utc()).internetDateTime(), "2025-12-03T07:35:48Z");
    // Seconds from the 2001 reference date, the same instant in Unix time.
    EXPECT_EQ(sceneEpoch.secondsSinceReferenceDate, 786440160.0);
    EXPECT_EQ(sceneEpoch.timeIntervalSince1970(), 1764747360.0);
    EXPECT_EQ(sceneDate(2.5).timeIntervalSince(sceneEpoch), 2.5);
}

TEST(SceneModelTest, GatesCompareAndHashByValue) {
    const DemoPressGate a{.kind = DemoPressGate::Kind::approval, .at = 0.0, .uid = "claude-code/local/x"};
    DemoPressGate b = a;
    b.at = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<DemoPressGate>{}(a), std::hash<DemoPressGate>{}(b));
    DemoPressGate otherKind = a;
    otherKind.kind = DemoPressGate::Kind::question;
    DemoPressGate otherTime = a;
    otherTime.at = 0.5;
    DemoPressGate otherUID = a;
    otherUID.uid = "claude-code/local/y";
    for (const auto& other : {otherKind, otherTime, otherUID}) {
        EXPECT_NE(a, other);
        EXPECT_NE(std::hash<DemoPressGate>{}(a), std::hash<DemoPressGate>{}(other));
    }
    EXPECT_EQ(DemoPressGate::waitLimit, 20.0);
}

TEST(SceneModelTest, DefaultsOfAMadeScene) {
    const Scene scene = testing::probeScene(3.0);
    for (double t : {-1.0, 0.0, 1.5, 3.0, 1e9}) {
        EXPECT_EQ(scene.question(t), std::nullopt) << t;
        EXPECT_EQ(scene.approval(t), std::nullopt) << t;
        EXPECT_EQ(scene.mode(t), PadMode::grid());
    }
    EXPECT_FALSE(scene.holdsScriptedPositions);
    EXPECT_FALSE(scene.ordersSessionsInScene);
    EXPECT_EQ(scene.loopClockProfile, std::nullopt);
    EXPECT_EQ(scene.loopClockPhaseOffsetFrames, 0);
    EXPECT_FALSE(scene.labelTime.has_value());
    EXPECT_EQ(scene.theme, KeypadTheme::frosted);
    EXPECT_FALSE(scene.themeAt.has_value());
    EXPECT_TRUE(scene.agentThemes.empty());
    EXPECT_EQ(scene.answerAgents, std::nullopt);
    EXPECT_EQ(scene.colourKeysBy, ColourKeysBy::agent);
    EXPECT_EQ(scene.pressGate, std::nullopt);
}

}  // namespace
}  // namespace vazadar
