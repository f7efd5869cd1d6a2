#include "Vazadar/VazadarApp/DetailTiles/DetailTileSurfaceKey.hpp"

#include <gtest/gtest.h>

namespace vazadar {
namespace {

TEST(DetailTileSurfaceKey, NamesEachSurface) {
    struct Case {
        std::string key, expected;
    };
    const auto rect = PadTileLayout::rect(200, 120, 420, 90);
    ASSERT_TRUE(rect);
    const Case cases[] = {
        {DetailTileSurfaceKey::layout(PopoverFormFactor::keypad, 2), "layout:keypad:2.0"},
        {DetailTileSurfaceKey::layout(PopoverFormFactor::landscape, 1), "layout:landscape:1.0"},
        {DetailTileSurfaceKey::layout(PopoverFormFactor::list, 1.5), "layout:list:1.5"},
        {DetailTileSurfaceKey::popover(100, 80), "popover:100x80"},
        {DetailTileSurfaceKey::phone(PadTileLayout::standard), "phone:236x236:236x236"},
        {DetailTileSurfaceKey::phone(*rect), "phone:200x120:420x90"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key, c.expected);
}

TEST(DetailTileSurfaceKey, PhoneKeyIgnoresTheLayoutKind) {
    const auto square = PadTileLayout::square(236);
    const auto rect = PadTileLayout::rect(236, 236, 236, 236);
    ASSERT_TRUE(square && rect);
    EXPECT_NE(square->kind(), rect->kind());
    EXPECT_EQ(DetailTileSurfaceKey::phone(*square), DetailTileSurfaceKey::phone(*rect));
}

}  // namespace
}  // namespace vazadar
