#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/Popover/PopoverLayoutResolution.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileStyle.hpp"
#include "VazadarContracts/Pad/PopoverLayoutDescriptor.hpp"

namespace vazadar {
namespace {

using F = PopoverFormFactor;
using Size = std::pair<int64_t, int64_t>;

TEST(PopoverFormFactorTest, GeometryOfEachShape) {
    struct Case {
        F formFactor;
        std::pair<double, double> canvas;
        TileFrame key1, key7, key8;
        double panel;
        Size tilePixels, hubPixels;
    };
    const Case cases[] = {
        {F::keypad, {588, 324}, {198, 0, 192, 104}, {198, 220, 192, 104}, {396, 220, 192, 104}, 602, {384, 208}, {384, 208}},
        {F::portrait, {390, 434}, {198, 0, 192, 104}, {198, 330, 192, 104}, {0, 440, 390, 64}, 404, {384, 208}, {780, 128}},
        {F::landscape, {588, 262}, {148.5, 0, 142.5, 128}, {445.5, 134, 142.5, 128}, {0, 268, 588, 64}, 602, {285, 256},
         {1176, 128}},
        {F::list, {390, 618}, {0, 78, 390, 72}, {0, 546, 390, 72}, {0, 624, 390, 64}, 404, {780, 144}, {780, 128}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvasMetrics(c.formFactor), c.canvas) << toString(c.formFactor);
        EXPECT_EQ(tileFrame(c.formFactor, 0), (TileFrame{0, 0, c.key1.width, c.key1.height}));
        EXPECT_EQ(tileFrame(c.formFactor, 1), c.key1) << toString(c.formFactor);
        EXPECT_EQ(tileFrame(c.formFactor, 7), c.key7) << toString(c.formFactor);
        EXPECT_EQ(tileFrame(c.formFactor, 8), c.key8) << toString(c.formFactor);
        EXPECT_EQ(panelWidth(c.formFactor), c.panel);
        EXPECT_EQ(tilePixelSize(c.formFactor, 3, 2.0), c.tilePixels) << toString(c.formFactor);
        EXPECT_EQ(tilePixelSize(c.formFactor, 8, 2.0), c.hubPixels) << toString(c.formFactor);
    }
}

TEST(PopoverFormFactorTest, PixelSizesRoundHalvesAwayFromZero) {
    EXPECT_EQ(tilePixelSize(F::landscape, 0, 1.0), (Size{143, 128}));
    EXPECT_EQ(tilePixelSize(F::landscape, 0, 3.0), (Size{428, 384}));
    EXPECT_EQ(tilePixelSize(F::keypad, 9, 2.0), (Size{0, 0}));
    EXPECT_EQ(tilePixelSize(F::keypad, 0, 1.0 / 0.0), (Size{0, 0}));
}

TEST(PopoverFormFactorTest, FramesInPixelsRelativeToKeyZero) {
    auto frames = tileFrames(F::landscape, 1.5);
    EXPECT_EQ(frames[0], (TileFrame{0, 0, 213.75, 192}));
    EXPECT_EQ(frames[5], (TileFrame{222.75, 201, 213.75, 192}));
    EXPECT_EQ(frames[8], (TileFrame{0, 402, 882, 96}));
}

TEST(PopoverFormFactorTest, ResolvingThePreference) {
    using P = PopoverLayoutPreference;
    const std::map<std::string, F> orientations{{"a", F::landscape}};
    struct Case {
        P preference;
        bool keypad;
        std::optional<std::string> primary;
        F expected;
    };
    const Case cases[] = {
        {P::list, true, "a", F::list},
        {P::portrait, false, std::nullopt, F::portrait},
        {P::automatic, true, "a", F::keypad},
        {P::automatic, false, std::nullopt, F::keypad},
        {P::automatic, false, "a", F::landscape},
        {P::automatic, false, "b", F::portrait},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formFactor(c.preference, c.keypad, c.primary, orientations), c.expected);
    EXPECT_EQ(formFactor(P::automatic, false, "a", {}), F::portrait);
}

TEST(PopoverFormFactorTest, ChoosingThePrimaryPhone) {
    const std::vector<std::string> ba{"b", "a"};
    EXPECT_EQ(resolvePopoverPrimaryPhone("c", ba), "a");
    EXPECT_EQ(resolvePopoverPrimaryPhone("b", ba), "b");
    EXPECT_EQ(resolvePopoverPrimaryPhone(std::nullopt, ba), "a");
    EXPECT_EQ(resolvePopoverPrimaryPhone("b", {}), std::nullopt);
}

TEST(PopoverFormFactorTest, TileStyleAndDescriptor) {
    EXPECT_EQ(popoverTileStyle("mirror"), PopoverTileStyle::mirror);
    EXPECT_EQ(popoverTileStyle("Mirror"), PopoverTileStyle::detail);
    EXPECT_EQ(popoverTileStyle(std::nullopt), PopoverTileStyle::detail);
    EXPECT_EQ(fromString<F>("list"), F::list);
    EXPECT_EQ(fromString<F>("List"), std::nullopt);
    PopoverLayoutDescriptor d;
    EXPECT_EQ(d, (PopoverLayoutDescriptor{F::keypad, 2.0, 0}));
    EXPECT_NE(d, (PopoverLayoutDescriptor{F::keypad, 2.0, 1}));
}

}  // namespace
}  // namespace vazadar
