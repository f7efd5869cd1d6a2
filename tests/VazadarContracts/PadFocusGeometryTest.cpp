#include "VazadarContracts/Pad/PadFocusGeometry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vazadar {
namespace {

using Role = PadFocus::Role;
using Touch = PadFocus::Touch;
using Button = PadFocus::Button;

Button button(Role role, int64_t key, Touch touch, std::optional<Button::Content> content = std::nullopt) {
    return Button{role, key, touch, std::move(content)};
}

PadFocus focusOf(std::vector<Button> buttons, std::optional<std::string> question = std::nullopt) {
    auto focus = PadFocus::make(std::move(buttons), std::move(question));
    EXPECT_TRUE(focus.has_value());
    return focus.value_or(*PadFocus::make({button(Role::exit, 8, Touch::tap)}, std::nullopt));
}

PadFocusRegion region(Role role, int64_t key, Touch touch, int64_t x, int64_t y, int64_t w, int64_t h) {
    return PadFocusRegion{role, key, touch, x, y, w, h};
}

TEST(PadFocusTest, RefusesButtonsThatNoScreenCanShow) {
    struct Case {
        const char* name;
        std::vector<Button> buttons;
        bool accepted;
    };
    auto tap = [](int64_t key) { return button(Role::option, key, Touch::tap); };
    const Case cases[] = {
        {"no buttons", {}, false},
        {"seven buttons", {tap(0), tap(1), tap(2), tap(3), tap(6), tap(7), tap(8)}, false},
        {"two on key 2", {tap(2), button(Role::send, 2, Touch::hold)}, false},
        {"key 4", {tap(4)}, false},
        {"key 5", {tap(5)}, false},
        {"key -1", {tap(-1)}, false},
        {"key 9", {tap(9)}, false},
        {"text role", {button(Role::text, 0, Touch::tap)}, false},
        {"header role", {button(Role::header, 0, Touch::tap)}, false},
        {"touch none", {button(Role::deny, 6, Touch::none)}, false},
        {"six valid", {tap(0), tap(1), tap(2), tap(3), tap(6), button(Role::send, 7, Touch::hold)}, true},
    };
    for (const auto& c : cases) {
        auto focus = PadFocus::make(c.buttons, "q");
        EXPECT_EQ(focus.has_value(), c.accepted) << c.name;
        if (focus) {
            EXPECT_EQ(focus->buttons, c.buttons) << c.name;
        }
    }
}

TEST(PadFocusTest, RolesAndTouchesTravelByTheirWireNames) {
    EXPECT_EQ(toString(Role::exit), "back");
    EXPECT_EQ(fromString<Role>("back"), Role::exit);
    EXPECT_EQ(fromString<Role>("exit"), std::nullopt);
    EXPECT_EQ(fromString<Role>("Deny"), std::nullopt);
    EXPECT_EQ(fromString<Touch>("hold"), Touch::hold);
    EXPECT_EQ(fromString<Touch>("press"), std::nullopt);
}

TEST(PadFocusGeometryTest, DistributesSlotsWithTheRemainderInTheLast) {
    using Slots = std::vector<std::pair<int64_t, int64_t>>;
    EXPECT_EQ(PadFocusGeometry::distribute(100, 3, 10), (Slots{{0, 26}, {36, 26}, {72, 28}}));
    EXPECT_EQ(PadFocusGeometry::distribute(100, 0, 10), Slots{});
    EXPECT_EQ(PadFocusGeometry::distribute(5, 3, 10), (Slots{{0, 1}, {11, 1}, {22, 1}}));
}

TEST(PadFocusGeometryTest, PhoneAreaOfEachTileLayoutShape) {
    struct Case {
        const char* name;
        std::optional<PadTileLayout> layout;
        std::optional<PadFocusGeometry::PhoneArea> area;
    };
    const Case cases[] = {
        {"pad3x3", PadTileLayout::standard, std::nullopt},
        {"compact portrait", PadTileLayout::rect(100, 100, 200, 50),
         PadFocusGeometry::PhoneArea{200, 450, 4, 0, 0, {0, 400, 200, 50}, 0}},
        {"portrait", PadTileLayout::rect(100, 100, 180, 60),
         PadFocusGeometry::PhoneArea{209, 475, 3, 3, 20, {3, 415, 180, 60}, 20}},
        {"landscape", PadTileLayout::rect(100, 100, 350, 60),
         PadFocusGeometry::PhoneArea{384, 304, 11, 11, 71, {11, 233, 350, 60}, 0}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.layout.has_value()) << c.name;
        EXPECT_EQ(PadFocusGeometry::PhoneArea::make(*c.layout), c.area) << c.name;
    }
    auto exitOnly = focusOf({button(Role::exit, 8, Touch::tap)});
    EXPECT_FALSE(PadFocusGeometry::make(exitOnly, PadTileLayout::standard).has_value());
    EXPECT_EQ(PadFocusGeometry::make(exitOnly, *PadTileLayout::rect(100, 100, 200, 50))->cornerRadius, 0);
    EXPECT_EQ(PadFocusGeometry::make(exitOnly, *PadTileLayout::rect(100, 100, 180, 60))->cornerRadius, 6);
}

TEST(PadFocusGeometryTest, FittedGeometriesStartWithHeaderAndText) {
    const std::vector<PadFocus> focuses = {
        focusOf({button(Role::exit, 8, Touch::tap)}),
        focusOf({button(Role::deny, 6, Touch::tap), button(Role::allow, 8, Touch::hold), button(Role::exit, 0, Touch::tap)}),
        focusOf({button(Role::option, 0, Touch::tap, Button::Content{"Yes", ""}),
                 button(Role::option, 1, Touch::tap, Button::Content{"No", "stop here"}),
                 button(Role::send, 8, Touch::hold), button(Role::exit, 3, Touch::tap)},
                "Proceed?"),
    };
    const std::vector<std::optional<PadTileLayout>> layouts = {
        PadTileLayout::rect(100, 100, 200, 50), PadTileLayout::rect(100, 100, 180, 60),
        PadTileLayout::rect(100, 100, 350, 60), PadTileLayout::rect(560, 300, 1200, 200)};
    for (const auto& focus : focuses) {
        for (const auto& layout : layouts) {
            auto g = PadFocusGeometry::make(focus, *layout);
            ASSERT_TRUE(g.has_value());
            ASSERT_GE(g->regions.size(), 2u);
            EXPECT_EQ(g->regions[0].role, Role::header);
            EXPECT_EQ(g->regions[0].key, 4);
            EXPECT_EQ(g->regions[0].touch, Touch::tap);
            EXPECT_EQ(g->regions[1].role, Role::text);
            EXPECT_EQ(g->regions[1].key, 5);
            EXPECT_EQ(g->regions[1].touch, Touch::none);
            EXPECT_EQ(g->regions.size(), focus.buttons.size() + 2);
            EXPECT_EQ(g->landscape, g->height < g->width);
            for (const auto& r : g->regions) {
                EXPECT_GE(r.x, 0);
                EXPECT_GE(r.y, 0);
                EXPECT_GE(r.width, 1);
                EXPECT_GE(r.height, 1);
            }
        }
    }
}

TEST(PadFocusGeometryTest, StackedPortraitApprovalLeavesTheDotsStripAboveTheHub) {
    auto focus =
        focusOf({button(Role::deny, 6, Touch::tap), button(Role::allow, 8, Touch::hold), button(Role::exit, 0, Touch::tap)});
    auto g = PadFocusGeometry::make(focus, 400, 800, 10, 10, PadFocusFrame{10, 700, 380, 90}, 30, 0);
    const std::vector<PadFocusRegion> expected = {
        region(Role::header, 4, Touch::tap, 10, 10, 380, 128),   region(Role::text, 5, Touch::none, 10, 148, 380, 422),
        region(Role::deny, 6, Touch::tap, 10, 580, 185, 80),     region(Role::allow, 8, Touch::hold, 205, 580, 185, 80),
        region(Role::exit, 0, Touch::tap, 10, 700, 380, 90),
    };
    EXPECT_EQ(g.regions, expected);
    EXPECT_FALSE(g.landscape);
    EXPECT_FALSE(g.isSplit);

    // A send button takes the dots strip away: the row moves down by it.
    auto withSend = focusOf({button(Role::send, 8, Touch::hold), button(Role::exit, 0, Touch::tap)});
    auto s = PadFocusGeometry::make(withSend, 400, 800, 10, 10, PadFocusFrame{10, 700, 380, 90}, 30, 0);
    EXPECT_EQ(s.region(8)->y, 610);
    EXPECT_EQ(s.region(8)->height, 80);
}

TEST(PadFocusGeometryTest, SideArrangementWhenTheHubStandsRight) {
    auto focus = focusOf({button(Role::exit, 8, Touch::tap)});
    // hub.x 300 > left + gap: the text fills the left, the back button grows up the right.
    auto g = PadFocusGeometry::make(focus, 400, 300, 10, 0, PadFocusFrame{300, 200, 100, 100}, 0, 0);
    EXPECT_EQ(g.regions[0], region(Role::header, 4, Touch::tap, 0, 0, 400, 80));
    EXPECT_EQ(g.regions[1], region(Role::text, 5, Touch::none, 0, 90, 290, 210));
    EXPECT_EQ(g.regions[2], region(Role::exit, 8, Touch::tap, 300, 90, 100, 210));
}

TEST(PadFocusGeometryTest, OptionDetailFontShrinksBeforeTheLineCap) {
    std::vector<Button> options = {button(Role::option, 0, Touch::tap, Button::Content{"Yes", std::string(260, 'x')})};
    struct Case {
        int64_t available;
        int64_t height;
    };
    // Width 600: label font 29 fixed, detail font 23 then 22, 8 detail lines, then fewer.
    const Case cases[] = {{1000, 354}, {340, 338}, {300, 272}, {10, 107}};
    for (const auto& c : cases)
        EXPECT_EQ(PadFocusGeometry::optionHeights(options, 10, 600, 50, c.available), std::vector<int64_t>{c.height})
            << c.available;
    std::vector<Button> bare = {button(Role::option, 0, Touch::tap), button(Role::option, 1, Touch::tap)};
    EXPECT_EQ(PadFocusGeometry::optionHeights(bare, 10, 600, 50, 0), (std::vector<int64_t>{50, 50}));
}

TEST(PadFocusGeometryTest, QuestionHeightCountsCharacters) {
    EXPECT_EQ(PadFocusGeometry::questionHeight("", 400), 115);
    // 26 characters a line at width 400; 27 of them take two lines.
    EXPECT_EQ(PadFocusGeometry::questionHeight(std::string(27, 'a'), 400), 148);
    // Nine user-perceived characters of two code points each: two lines of eight.
    std::string accented;
    for (int i = 0; i < 9; ++i) accented += "e\xCC\x81";
    EXPECT_EQ(PadFocusGeometry::questionHeight(accented, 10), 148);
}

TEST(PadFocusGeometryTest, OversizedRegionsShrinkTheScreen) {
    auto focus = focusOf({button(Role::exit, 8, Touch::tap)});
    auto g = PadFocusGeometry::make(focus, 5000, 600, 0, 0, std::nullopt, 0, 40);
    EXPECT_EQ(g.width, 2037);
    EXPECT_EQ(g.height, 244);
    EXPECT_EQ(g.cornerRadius, 16);
    for (const auto& r : g.regions) {
        EXPECT_LE(r.width, PadFocusGeometry::maxRegionWidth);
        EXPECT_LE(r.height, PadFocusGeometry::maxRegionHeight);
    }
}

TEST(PadFocusGeometryTest, SplitWithFiveOptionsUsesTwoColumns) {
    std::vector<Button> buttons;
    for (int64_t key : {0, 1, 2, 3, 6}) buttons.push_back(button(Role::option, key, Touch::tap));
    buttons.push_back(button(Role::send, 8, Touch::tap));
    auto g = PadFocusGeometry::split(focusOf(buttons), 588, 324);
    const std::vector<PadFocusRegion> expected = {
        region(Role::header, 4, Touch::tap, 12, 8, 564, 48),    region(Role::text, 5, Touch::none, 12, 64, 564, 80),
        region(Role::option, 0, Touch::tap, 12, 152, 222, 48),  region(Role::option, 1, Touch::tap, 242, 152, 222, 48),
        region(Role::option, 2, Touch::tap, 12, 208, 222, 48),  region(Role::option, 3, Touch::tap, 242, 208, 222, 48),
        region(Role::option, 6, Touch::tap, 12, 264, 222, 48),  region(Role::send, 8, Touch::hold, 472, 152, 104, 160),
    };
    EXPECT_EQ(g.regions, expected);
    EXPECT_TRUE(g.isSplit);
    EXPECT_DOUBLE_EQ(g.splitScale, 1.0);
    EXPECT_EQ(g.cornerRadius, 0);
}

TEST(PadFocusGeometryTest, SplitPutsTheBackButtonBetweenHeaderAndText) {
    auto focus =
        focusOf({button(Role::deny, 6, Touch::tap), button(Role::allow, 8, Touch::hold), button(Role::exit, 0, Touch::tap)});
    auto g = PadFocusGeometry::split(focus, 1176, 648);
    const std::vector<PadFocusRegion> expected = {
        region(Role::header, 4, Touch::tap, 88, 16, 1064, 96), region(Role::exit, 0, Touch::tap, 24, 40, 48, 48),
        region(Role::text, 5, Touch::none, 24, 128, 1128, 232), region(Role::deny, 6, Touch::tap, 24, 376, 556, 248),
        region(Role::allow, 8, Touch::hold, 596, 376, 556, 248),
    };
    EXPECT_EQ(g.regions, expected);
    EXPECT_DOUBLE_EQ(g.splitScale, 2.0);
}

TEST(PadFocusGeometryTest, LookupsAndJSONForm) {
    auto focus = focusOf({button(Role::exit, 8, Touch::tap)});
    auto g = PadFocusGeometry::make(focus, 300, 200, 0, 0, std::nullopt, 0, 0);
    EXPECT_EQ(g.region(4)->role, Role::header);
    EXPECT_FALSE(g.region(2).has_value());
    EXPECT_EQ(g.imageSize(2), (std::pair<int64_t, int64_t>{16, 16}));
    EXPECT_EQ(g.region(Role::exit)->key, 8);
    auto json = g.json();
    EXPECT_EQ(json, *JSONValue::decode(R"({"width":300,"height":200,"orientation":"landscape","regions":[
        {"role":"header","key":4,"touch":"tap","x":0,"y":0,"width":300,"height":40},
        {"role":"text","key":5,"touch":"none","x":0,"y":40,"width":300,"height":128},
        {"role":"back","key":8,"touch":"tap","x":0,"y":168,"width":300,"height":32}]})"));
}

}  // namespace
}  // namespace vazadar
