#include "Vazadar/VazadarApp/Popover/PopoverSquareRules.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using namespace PopoverSquareRules;

PadImageRef picture(int width, int height) {
    std::vector<uint8_t> rgb(size_t(width * height * 3), 0);
    return PadImage::fromRGB(rgb, width, height);
}

TEST(PopoverSquareRulesTest, MirrorKeysCutFromThePanel) {
    EXPECT_EQ(mirrorKeyRect(0, 434), (PixelRect{0, 0, 118, 118}));
    EXPECT_EQ(mirrorKeyRect(4, 434), (PixelRect{158, 158, 118, 118}));
    EXPECT_EQ(mirrorKeyRect(8, 868), (PixelRect{632, 632, 236, 236}));
    // Scale 0.5: key 1 from 79 to 138, key 5 from (316, 79).
    EXPECT_EQ(mirrorKeyRect(1, 217), (PixelRect{79, 0, 59, 59}));
    // 300 / 434: 158s = 109.2..., rounded outward.
    EXPECT_EQ(mirrorKeyRect(1, 300), (PixelRect{109, 0, 82, 82}));
    EXPECT_EQ(mirrorKeyRect(9, 434), std::nullopt);
    EXPECT_EQ(mirrorKeyRect(-1, 434), std::nullopt);
}

TEST(PopoverSquareRulesTest, CornersFollowTheFormFactor) {
    struct Case {
        PopoverTileStyle style;
        PopoverFormFactor formFactor;
        int64_t topRight;
    };
    const Case cases[] = {
        {PopoverTileStyle::mirror, PopoverFormFactor::portrait, 2}, {PopoverTileStyle::detail, PopoverFormFactor::keypad, 2},
        {PopoverTileStyle::detail, PopoverFormFactor::portrait, 1}, {PopoverTileStyle::detail, PopoverFormFactor::landscape, 3},
        {PopoverTileStyle::detail, PopoverFormFactor::list, 0},
    };
    for (const auto& c : cases) {
        PopoverModel model;
        model.tileStyle = c.style;
        model.layout.formFactor = c.formFactor;
        EXPECT_EQ(topRightKey(c.style, c.formFactor), c.topRight);
        for (int64_t key = 0; key < 9; ++key) {
            const Corners corners = PopoverSquareRules::corners(model, key);
            EXPECT_EQ(corners.topLeft, key == 0 ? 13 : 9);
            EXPECT_EQ(corners.topRight, key == c.topRight ? 13 : 9) << key;
            EXPECT_EQ(corners.bottomLeft, 9);
            EXPECT_EQ(corners.bottomRight, 9);
        }
    }
    PopoverModel mirror;
    mirror.tileStyle = PopoverTileStyle::mirror;
    EXPECT_EQ(size(mirror, 3), (std::pair{106.2, 106.2}));
}

TEST(PopoverSquareRulesTest, OnlyPublishedImagesMakeAKeyPressable) {
    const auto session = KeyContent::session(testing::session("a", 0, SessionActivity::thinking));
    PopoverModel model;
    model.tileStyle = PopoverTileStyle::detail;
    EXPECT_FALSE(pressEnabled(model, session, 0)) << "no tiles published";
    model.detailTiles = PopoverTileImages{{0, picture(4, 4)}};
    EXPECT_TRUE(pressEnabled(model, session, 0));
    EXPECT_FALSE(pressEnabled(model, session, 5)) << "no tile for this key";
    model.tileStyle = PopoverTileStyle::mirror;
    EXPECT_FALSE(pressEnabled(model, session, 0)) << "no keypad picture";
    model.keypadPreview = picture(434, 434);
    EXPECT_TRUE(pressEnabled(model, session, 0));
    EXPECT_EQ(pressEnabled(model, KeyContent::empty(), 3), PopoverKeyLabel::make(KeyContent::empty()).tapEnabled);
}

TEST(PopoverSquareRulesTest, SpokenLabels) {
    const Date now{800'000'000};
    auto thinking = testing::session("a", 1, SessionActivity::thinking);
    PopoverModel mirror;
    mirror.tileStyle = PopoverTileStyle::mirror;
    const std::string word(PopoverKeyLabel::activityTitle(SessionActivity::thinking));
    EXPECT_EQ(accessibilityLabel(mirror, KeyContent::session(thinking), 1, now), "Key 2, title a, " + word);
    EXPECT_EQ(accessibilityLabel(mirror, KeyContent::empty(), 3, now), "Key 4, Empty, ");

    PopoverModel picker = mirror;
    TopicPresentation topics;
    topics.pickerOpen = true;
    picker.keypadSnapshot = PadPlan(PadLayout{}, topics, 0, 1);
    EXPECT_EQ(accessibilityLabel(picker, KeyContent::empty(), 8, now), "Back to sessions");
    EXPECT_EQ(accessibilityLabel(picker, KeyContent::empty(), 7, now), "Key 8, Empty, ");

    PopoverModel detail;
    detail.tileStyle = PopoverTileStyle::detail;
    const std::string spoken = accessibilityLabel(detail, KeyContent::session(thinking), 1, now);
    EXPECT_EQ(spoken.rfind("Key 2, title a", 0), 0u) << spoken;
}

}  // namespace
}  // namespace vazadar
