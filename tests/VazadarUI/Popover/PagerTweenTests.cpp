#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarUI/Popover/PagerThumbnailGrowth.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

TEST(PagerTweenTest, CurvesAndTheirInverses) {
    const UnitCurve curves[] = {PagerTween::fadeCurve(), PagerTween::moveCurve(), UnitCurve::easeOut(),
                                UnitCurve::easeInOut()};
    for (const auto& curve : curves) {
        EXPECT_NEAR(curve(0), 0, 1e-9);
        EXPECT_NEAR(curve(1), 1, 1e-9);
        for (double x : {0.1, 0.25, 0.5, 0.8}) EXPECT_NEAR(curve.inverse(curve(x)), x, 1e-6) << curve.x1 << " " << x;
    }
    // The move curve starts fast: a fifth of the time covers more than half the way.
    EXPECT_GT(PagerTween::moveCurve()(0.2), 0.5);
    EXPECT_GT(UnitCurve::easeOut()(0.5), 0.5);
}

TEST(PagerTweenTest, JumpsOrFollowsTheCurveAndRetargetsFromWhereItIs) {
    testing::qtTestApplication();
    int changes = 0;
    PagerTween tween(PagerTween::fadeCurve(), 300, 0, [&] { ++changes; });
    tween.setTarget(1, false);
    EXPECT_EQ(tween.value(), 1);
    EXPECT_FALSE(tween.running());
    EXPECT_EQ(changes, 1);

    tween.setTarget(0, true);
    EXPECT_TRUE(tween.running());
    EXPECT_EQ(tween.value(), 1);
    tween.animation()->setCurrentTime(150);
    EXPECT_NEAR(tween.value(), 1 - PagerTween::fadeCurve()(0.5), 1e-6);
    // The same target again leaves the running animation alone.
    tween.setTarget(0, true);
    EXPECT_EQ(tween.animation()->currentTime(), 150);
    // A new target starts from the value shown, not from the old end.
    const double midway = tween.value();
    tween.setTarget(1, true);
    EXPECT_EQ(tween.value(), midway);
    tween.animation()->setCurrentTime(300);
    EXPECT_EQ(tween.value(), 1);
    EXPECT_FALSE(tween.running());
}

TEST(PagerTweenTest, ThumbnailGrowthFadesWithinTheFirstPartOfTheWidthChange) {
    const auto move = PagerTween::moveCurve();
    const auto fade = PagerTween::fadeCurve();
    struct Case {
        double elapsed;  // fraction of the 0.42 s width change
        bool inserting;
        double opacity;
    };
    const Case cases[] = {
        {0.1, true, fade(0.1 * 0.42 / 0.3)},   {0.5, true, fade(0.5 * 0.42 / 0.3)},
        {0.3 / 0.42, true, 1},                  {0.9, true, 1},
        {0.1, false, 1 - fade(0.1 * 0.42 / 0.3)}, {0.3 / 0.42, false, 0},
        {0.9, false, 0},
    };
    for (const auto& c : cases) {
        const double progress = c.inserting ? move(c.elapsed) : 1 - move(c.elapsed);
        const PagerThumbnailGrowth growth{progress, c.inserting, 67};
        EXPECT_NEAR(growth.opacity(), c.opacity, 1e-6) << c.elapsed << " " << c.inserting;
        EXPECT_NEAR(growth.width(), progress * 67, 1e-9);
    }
    EXPECT_EQ((PagerThumbnailGrowth{0, true, 67}.opacity()), 0);
    EXPECT_EQ((PagerThumbnailGrowth{1, false, 67}.opacity()), 1);
    EXPECT_EQ((PagerThumbnailGrowth{0, false, 67}.width()), 0);
}

}  // namespace
}  // namespace vazadar
