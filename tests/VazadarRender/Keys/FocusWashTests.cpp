#include <gtest/gtest.h>

#include <limits>

#include "VazadarRender/Keys/FocusWash.hpp"
#include "VazadarRender/Keys/FocusWashRenderer.hpp"

using namespace vazadar;

TEST(FocusWash, FrameRules) {
    EXPECT_EQ(FocusWash::driftFrame(true, 37.9), 0);
    EXPECT_EQ(FocusWash::driftFrame(false, 37.9), 5);
    EXPECT_EQ(FocusWash::driftFrame(false, -1.0), 31);
    EXPECT_EQ(FocusWash::washFrame(false, std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(FocusWash::washFrame(false, 7.99), 239);
    EXPECT_EQ(FocusWash::washFrame(false, 8.0), 0);
    EXPECT_EQ(FocusWash::washFrame(false, -0.01), 239);
    SessionSnapshot s;
    s.activity = SessionActivity::streaming;
    EXPECT_TRUE(FocusWash::isDrifting(std::nullopt, s));
    s.activity = SessionActivity::waitingPermission;
    EXPECT_FALSE(FocusWash::isDrifting(std::nullopt, s));
    HubSummary summary;
    summary.counts = {{SessionActivity::idle, 2}, {SessionActivity::tool, 0}};
    EXPECT_FALSE(FocusWash::isDrifting(summary, s));
}

TEST(FocusWash, SizesKeysAndBoundedCaches) {
    FocusWashRenderer r;
    auto [image, key] = r.wash(std::nullopt, SessionActivity::thinking, 3, 100, 60);
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), 34);
    EXPECT_EQ(cairo_image_surface_get_height(image.get()), 20);
    EXPECT_TRUE(key.ends_with(".3.100x60"));
    auto small = r.wash(std::nullopt, SessionActivity::idle, 0, 30, 10);
    EXPECT_EQ(cairo_image_surface_get_width(small.first.get()), 16);
    EXPECT_EQ(cairo_image_surface_get_height(small.first.get()), 8);
    for (int f = 0; f < 20; ++f) r.wash(std::nullopt, SessionActivity::tool, f, 90, 90);
    EXPECT_LE(r.washCount(), 16u);
    for (int f = 0; f < 120; ++f) r.drift(std::nullopt, SessionActivity::thinking, f % 100);
    EXPECT_LE(r.driftCount(), 96u);
    auto none = r.wash(std::nullopt, SessionActivity::tool, 0, -5, -5);
    EXPECT_TRUE(none.first);  // a tiny target still gets the 16 x 8 minimum
    EXPECT_EQ(FocusWashRenderer::makeContext(0, 4, 0), nullptr);
    auto huge = r.wash(std::nullopt, SessionActivity::tool, 0, 100000, 100000);
    EXPECT_FALSE(huge.first);
    EXPECT_TRUE(huge.second.ends_with(".0.100000x100000"));
}
