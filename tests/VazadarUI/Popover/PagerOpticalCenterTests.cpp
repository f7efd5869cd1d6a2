#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <set>
#include <utility>

#include "Vazadar/VazadarUI/Popover/PagerGlyphParts.hpp"

namespace vazadar {
namespace {

using Segment = PagerBarMetrics::StatusSegment;
using Tone = PagerDeviceStatusTone;

TEST(PagerOpticalCenterTest, ShapeCentroidLeansToTheSquareSide) {
    PagerOpticalCenter centres;
    const double s = 1;  // height 48
    const QPointF square = centres.shapeCentroid({}, CornerStyle::circular, {36, 36});
    EXPECT_NEAR(square.x(), 18 * s, 1e-9);
    EXPECT_NEAR(square.y(), 18 * s, 1e-9);
    // Outermost previous cell at height 48: radii 3 top left and 7 bottom left.
    EXPECT_EQ(PagerOpticalCenter::outerTopRadius(48), 3);
    EXPECT_EQ(PagerOpticalCenter::outerBottomRadius(PagerBarMetrics::BottomCorners::frame, 48), 7);
    const QPointF left = centres.shapeCentroid({3, 0, 0, 7}, CornerStyle::circular, {36, 36});
    EXPECT_GT(left.x(), 18);
    EXPECT_LT(left.y(), 18);
    // Continuous corners cut more area than circular ones of the same radius.
    const QPointF continuous = centres.shapeCentroid({0, 8, 8, 0}, CornerStyle::continuous, {36, 36});
    const QPointF circular = centres.shapeCentroid({0, 8, 8, 0}, CornerStyle::circular, {36, 36});
    EXPECT_LT(continuous.x(), circular.x());
    EXPECT_LT(circular.x(), 18);
    // The mask measure agrees with testing each sample point against the outline.
    const QPainterPath outline = unevenRoundedRect(QRectF(0, 0, 36, 36), {3, 0, 0, 7}, CornerStyle::circular);
    double sx = 0, sy = 0, n = 0;
    for (int i = 0; i < 240; ++i)
        for (int j = 0; j < 240; ++j) {
            const QPointF p(36.0 / 240 * (j + 0.5), 36.0 / 240 * (i + 0.5));
            if (outline.contains(p)) sx += p.x(), sy += p.y(), ++n;
        }
    EXPECT_NEAR(left.x(), sx / n, 0.005);
    EXPECT_NEAR(left.y(), sy / n, 0.005);
    // Height 28, mockup corners: min(24 - 3.5, 10.5).
    EXPECT_DOUBLE_EQ(PagerOpticalCenter::outerBottomRadius(PagerBarMetrics::BottomCorners::mockup, 28), 10.5);
}

TEST(PagerOpticalCenterTest, ChevronsMirrorOneMeasurement) {
    PagerOpticalCenter centres;
    const QPointF previous = centres.chevronCentroid(2.2, false);
    const QPointF next = centres.chevronCentroid(2.2, true);
    EXPECT_DOUBLE_EQ(previous.x() + next.x(), 24);
    EXPECT_EQ(previous.y(), 12);
    // The arrow head carries the ink: left of the box centre for a left chevron.
    EXPECT_LT(previous.x(), 12);
    EXPECT_GT(previous.x(), 8.5);
    // The outermost previous chevron moves right (its cell's centroid and its ink) and up.
    const QPointF offset = centres.chevronOffset(false, true, PagerBarMetrics::BottomCorners::frame, 48);
    EXPECT_GT(offset.x(), 0);
    EXPECT_LT(offset.y(), 0);
    const QPointF nextOffset = centres.chevronOffset(true, true, PagerBarMetrics::BottomCorners::frame, 48);
    EXPECT_LT(nextOffset.x(), 0);
    EXPECT_NEAR(nextOffset.y(), 0, 1e-9);
}

TEST(PagerOpticalCenterTest, GlyphCentroidsFollowTheirInk) {
    PagerOpticalCenter centres;
    // The phone's waves and slash weigh by tone; connected and released draw the same ink.
    std::set<std::pair<double, double>> phones;
    for (Tone tone : {Tone::disabled, Tone::disconnected, Tone::connected, Tone::released}) {
        const QPointF g = centres.phoneGlyphCentroid(tone, 1.6);
        phones.emplace(g.x(), g.y());
        // A square cell: the offset is the ink's alone.
        const double k = 17.0 * 40 / 40 / 24;
        const QPointF offset = centres.glyphOffset(Segment::phone, tone, CheckSetupStatus::ok, 40);
        EXPECT_NEAR(offset.x(), -k * (g.x() - 12), 1e-9);
        EXPECT_NEAR(offset.y(), -k * (g.y() - 12), 1e-9);
    }
    EXPECT_EQ(phones.size(), 3u);
    EXPECT_EQ(centres.phoneGlyphCentroid(Tone::connected, 1.6), centres.phoneGlyphCentroid(Tone::released, 1.6));
    // The cable pulls the plugged keypad's ink up and to the right.
    const QPointF plugged = centres.keypadGlyphCentroid(true, 1.6);
    const QPointF unplugged = centres.keypadGlyphCentroid(false, 1.6);
    EXPECT_LT(plugged.y(), 15);
    EXPECT_NE(plugged, unplugged);
    // The ring is centred; the check mark sits right of centre, the cross on it.
    const QPointF ok = centres.checkSetupGlyphCentroid(CheckSetupStatus::ok, 1.6);
    const QPointF problem = centres.checkSetupGlyphCentroid(CheckSetupStatus::problem, 1.6);
    EXPECT_NEAR(problem.x(), 12, 0.02);
    EXPECT_NEAR(problem.y(), 12, 0.02);
    EXPECT_GT(ok.x(), 12);
    EXPECT_EQ(centres.checkSetupGlyphCentroid(CheckSetupStatus::ok, 1.6), ok);
}

// The exact measure: every sample point tested against the parts' outlines.
QPointF outlineCentroid(const std::vector<PagerGlyphPart>& parts) {
    double sx = 0, sy = 0, sq = 0;
    std::vector<QPainterPath> regions;
    for (const auto& part : parts) regions.push_back(part.region());
    for (int i = 0; i < 480; ++i) {
        for (int j = 0; j < 480; ++j) {
            const QPointF p(0.025 + 0.05 * j, 0.025 + 0.05 * i);
            for (size_t k = 0; k < parts.size(); ++k) {
                if (!regions[k].contains(p)) continue;
                sx += parts[k].weight * p.x(), sy += parts[k].weight * p.y(), sq += parts[k].weight;
                break;
            }
        }
    }
    return {sx / sq, sy / sq};
}

TEST(PagerOpticalCenterTest, InkMasksAgreeWithTheOutlines) {
    PagerOpticalCenter centres;
    struct Case {
        const char* name;
        std::vector<PagerGlyphPart> parts;
        QPointF measured;
    };
    const Case cases[] = {
        {"unplugged keypad", PagerGlyphParts::keypad(false, false, false, 1.6), centres.keypadGlyphCentroid(false, 1.6)},
        {"disconnected phone", PagerGlyphParts::phone(Tone::disconnected, 1.6, 1.5),
         centres.phoneGlyphCentroid(Tone::disconnected, 1.6)},
        {"warning", PagerGlyphParts::checkSetup(CheckSetupStatus::warning, false, 1.6),
         centres.checkSetupGlyphCentroid(CheckSetupStatus::warning, 1.6)},
    };
    for (const auto& c : cases) {
        const QPointF exact = outlineCentroid(c.parts);
        EXPECT_NEAR(c.measured.x(), exact.x(), 0.01) << c.name;
        EXPECT_NEAR(c.measured.y(), exact.y(), 0.01) << c.name;
    }
}

}  // namespace
}  // namespace vazadar
