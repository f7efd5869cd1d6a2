#include "Vazadar/VazadarApp/Settings/SettingsRowLayout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vazadar {
namespace {

using Size = SettingsRowLayout::Size;
using Frame = SettingsRowLayout::Frame;
using Part = SettingsRowLayout::Part;

// A text of `ideal` points on one line, 20 high per line, wrapping when narrower.
Part text(double ideal) {
    return [ideal](std::optional<double> width) {
        const double w = width ? std::min(*width, ideal) : ideal;
        const double lines = w > 0 ? std::ceil(ideal / w) : 1;
        return Size{w, 20 * lines};
    };
}

Part fixed(double width, double height) {
    return [=](std::optional<double>) { return Size{width, height}; };
}

const SettingsRowLayout rule{16, 12, 220};

TEST(SettingsRowLayout, MeasureSideBySideOrStackedAtTheBreakpoint) {
    struct Case {
        std::string name;
        std::optional<double> width;
        std::vector<Part> parts;
        SettingsRowLayout::Measurement expected;
    };
    // A control 51 × 31: side by side down to 220 + 51 + 16 = 287.
    const std::vector<Case> cases = {
        {"label alone is always side by side", 100, {text(300)}, {true, 100, 60, 0, 0, 100}},
        {"an empty control is side by side", 100, {text(300), fixed(0, 0)}, {true, 100, 60, 0, 0, 100}},
        {"exactly at the breakpoint", 287, {text(400), fixed(51, 31)}, {true, 220, 40, 51, 31, 287}},
        {"one point narrower stacks", 286, {text(400), fixed(51, 31)}, {false, 286, 40, 51, 31, 286}},
        {"wide: the label keeps its ideal width", 900, {text(300), fixed(51, 31)}, {true, 300, 20, 51, 31, 900}},
        {"no width: control + spacing + ideal label", std::nullopt, {text(300), fixed(51, 31)},
         {true, 300, 20, 51, 31, 367}},
        {"no width and a short label stacks", std::nullopt, {text(200), fixed(51, 31)}, {false, 200, 20, 51, 31, 267}},
        {"a third part is ignored", 287, {text(400), fixed(51, 31), fixed(500, 500)}, {true, 220, 40, 51, 31, 287}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rule.measure(c.width, c.parts), c.expected);
    }
}

TEST(SettingsRowLayout, SizesAndPlacementsFollowTheMeasurement) {
    const std::vector<Part> parts = {text(400), fixed(51, 31)};
    EXPECT_EQ(rule.sizeThatFits(287, parts), (Size{287, 40})) << "side by side: the taller of the two";
    EXPECT_EQ(rule.sizeThatFits(286, parts), (Size{286, 40 + 12 + 31})) << "stacked: label, spacing, control";
    EXPECT_EQ(rule.sizeThatFits(286, std::vector<Part>{}), (Size{0, 0}));

    const auto side = rule.place(Frame{10, 100, 287, 60}, parts);
    EXPECT_EQ(side.label, (Frame{10, 110, 220, 40})) << "leading, centred vertically";
    EXPECT_EQ(side.control, (Frame{10 + 287 - 51, 114.5, 51, 31})) << "trailing, centred vertically";

    const auto stacked = rule.place(Frame{10, 100, 286, 83}, parts);
    EXPECT_EQ(stacked.label, (Frame{10, 100, 286, 40})) << "the label takes the whole width";
    EXPECT_EQ(stacked.control, (Frame{10, 152, 51, 31})) << "the control at the leading edge, 12 below";

    const auto alone = rule.place(Frame{0, 0, 100, 60}, std::vector<Part>{text(300)});
    EXPECT_EQ(alone.label, (Frame{0, 0, 100, 60}));
    EXPECT_FALSE(alone.control.has_value());
    EXPECT_EQ(rule.place(Frame{0, 0, 100, 60}, std::vector<Part>{}), SettingsRowLayout::Placement{});
}

}  // namespace
}  // namespace vazadar
