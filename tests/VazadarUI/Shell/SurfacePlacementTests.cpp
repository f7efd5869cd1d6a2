#include <gtest/gtest.h>

#include "Vazadar/VazadarUI/Shell/SurfacePlacement.hpp"

using namespace vazadar;

TEST(SurfacePlacement, HangsUnderTheAnchorInsideTheVisibleArea) {
    const QRect visible(0, 30, 1920, 1050);
    struct PlaceCase {
        const char* name;
        QRect anchor;
        QSize content;
        QRect expected;
    };
    const std::vector<PlaceCase> cases = {
        {"centred under", QRect(1000, 0, 20, 30), QSize(400, 300), QRect(810, 30, 400, 300)},
        {"narrow content gets the minimum width", QRect(1000, 0, 20, 30), QSize(100, 300), QRect(840, 30, 340, 300)},
        {"right edge", QRect(1900, 0, 20, 30), QSize(400, 300), QRect(1520, 30, 400, 300)},
        {"left edge", QRect(0, 0, 20, 30), QSize(400, 300), QRect(0, 30, 400, 300)},
        {"taller than the screen", QRect(1000, 0, 20, 30), QSize(400, 5000), QRect(810, 30, 400, 1050)},
        {"tray at the bottom: above the icon", QRect(1000, 1050, 20, 30), QSize(400, 300), QRect(810, 750, 400, 300)},
    };
    for (const auto& c : cases) EXPECT_EQ(SurfacePlacement::under(c.anchor, visible, c.content), c.expected) << c.name;
}
