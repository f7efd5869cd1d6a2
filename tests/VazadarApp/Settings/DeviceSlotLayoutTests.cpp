#include "Vazadar/VazadarApp/Settings/DeviceSlotLayout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vazadar {
namespace {

using Size = DeviceSlotLayout::Size;
using Frame = DeviceSlotLayout::Frame;

const DeviceSlotLayout keypad{DeviceSlotLayout::keypadShare, DeviceSlotLayout::keypadAspect};
const DeviceSlotLayout phone{DeviceSlotLayout::phoneShare, DeviceSlotLayout::phoneAspect};

TEST(DeviceSlotLayout, SizeForProposedWidths) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> proposed;
        Size expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {299.49210555371536, 351}},
        {infinity, {299.49210555371536, 351}},
        {std::numeric_limits<double>::quiet_NaN(), {299.49210555371536, 351}},
        {1000, {1000, 351}},
        {400, {400, 351}},
        {299.49210555371536, {299.49210555371536, 351}},
        {299, {299, 351}},      // 351.325
        {298.9, {298.9, 350}},  // floor 298: 350.15
        {200, {200, 235}},
        {2, {2, 2}},            // 2.35
        {10, {10, 12}},         // 11.75 rounds up
        {0, {0, 0}},
    };
    for (const auto& c : cases) {
        const std::string name = c.proposed ? std::to_string(*c.proposed) : "none";
        EXPECT_EQ(keypad.size(c.proposed), c.expected) << name;
        EXPECT_EQ(phone.size(c.proposed), c.expected) << name << ": the slot reads only the width";
    }
}

TEST(DeviceSlotLayout, PicturesAreProposedTheirShareTopCentred) {
    struct Case {
        Frame bounds;
        Frame keypad;
        Frame phone;
    };
    const std::vector<Case> cases = {
        {{0, 0, 400, 351}, {50.5, 0, 299, 351}, {115, 0, 170, 351}},  // round(0.5702 x 299) = 170
        {{0, 0, 1000, 351}, {350.5, 0, 299, 351}, {415, 0, 170, 351}},
        {{10, 20, 200, 235}, {10, 20, 200, 235}, {53, 20, 114, 235}},  // 114.04
        {{0, 0, 299.9, 351}, {0.45, 0, 299, 351}, {64.95, 0, 170, 351}},
        {{0, 0, 150, 176}, {0, 0, 150, 176}, {32, 0, 86, 176}},  // 85.53 and 176.25
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.bounds.width);
        const auto k = keypad.place(c.bounds);
        EXPECT_NEAR(k.x, c.keypad.x, 1e-9) << name;
        EXPECT_EQ(k.y, c.keypad.y) << name;
        EXPECT_EQ(k.width, c.keypad.width) << name;
        EXPECT_EQ(k.height, c.keypad.height) << name;
        const auto p = phone.place(c.bounds);
        EXPECT_NEAR(p.x, c.phone.x, 1e-9) << name;
        EXPECT_EQ(p.width, c.phone.width) << name;
        EXPECT_EQ(p.height, c.phone.height) << name;
    }
    // Bounds without a finite width stand for 299.
    const auto unbounded = keypad.place({0, 0, std::numeric_limits<double>::infinity(), 351});
    EXPECT_EQ(unbounded.width, 299);
    EXPECT_EQ(unbounded.height, 351);
}

}  // namespace
}  // namespace vazadar
