#include <gtest/gtest.h>

#include "VazadarRender/Text/FocusRowsLayout.hpp"
#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "tests/VazadarRender/Keys/FrostedKeypadRendererTestAccess.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {
std::vector<GridLine> pieces(int count) {
    std::vector<GridLine> out;
    for (int i = 0; i < count; ++i) out.push_back({"word" + std::to_string(i), i * 11});
    return out;
}
}  // namespace

TEST(FocusRowsLayout, EmptyAndShortTexts) {
    auto empty = FocusRowsLayout::build({}, false, false, std::nullopt, 0, 1, 8.6);
    EXPECT_EQ(empty.tiles.size(), 6u);
    EXPECT_EQ(empty.visualLines, 0);
    auto blank = FocusRowsLayout::build({{"", 0}, {"", 0}}, false, false, std::nullopt, 0, 1, 8.6);
    EXPECT_EQ(blank.visualLines, 1);
    auto two = FocusRowsLayout::build(pieces(2), false, false, std::nullopt, 0, 1, 8.6);
    EXPECT_EQ(two.tiles[0].lines.size(), 1u);
    EXPECT_EQ(two.tiles[1].lines.size(), 1u);
    EXPECT_TRUE(two.tiles[2].lines.empty());
}

TEST(FocusRowsLayout, SevenLinesInSixOrEightLineArrangements) {
    auto six = FocusRowsLayout::build(pieces(21), true, false, std::nullopt, 0, 1, 8.6);
    EXPECT_EQ(six.visualLines, 7);
    ASSERT_FALSE(six.tiles[0].lines.empty());
    EXPECT_DOUBLE_EQ(six.tiles[0].lines.back().base, 106);
    for (const auto& line : six.tiles[0].lines) EXPECT_GE(line.base, 21 - 17 + 1e-9);
    auto eight = FocusRowsLayout::build(pieces(21), true, false, std::nullopt, 0, 0, 8.6);
    ASSERT_FALSE(eight.tiles[3].lines.empty());
    EXPECT_DOUBLE_EQ(eight.tiles[3].lines.back().base, 21);
    EXPECT_EQ(eight.tiles[0].lines.size(), 6u);
}

TEST(FocusRowsLayout, CaretPlacement) {
    std::vector<GridLine> one = {{"abcdefghijk", 0}};
    auto shown = FocusRowsLayout::build(one, false, true, std::nullopt, 0, 1, 8.6);
    ASSERT_TRUE(shown.tiles[0].caretX);
    EXPECT_EQ(*shown.tiles[0].caretX, 105);
    auto hidden = FocusRowsLayout::build(one, false, true, std::nullopt, 0, 1, 9.8);
    EXPECT_FALSE(hidden.tiles[0].caretX);
}

TEST(FocusRowsLayout, StreamingFocusViewRendersTranscriptKeys) {
    auto renderer = KeypadRendererFactory::make(Appearance::standard());
    SessionSnapshot s;
    s.id = "stream";
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "Writer";
    s.activity = SessionActivity::streaming;
    s.activitySince = Date{1000};
    s.lastEventAt = Date{1000};
    s.messageID = "m";
    s.messageText = "The parser now keeps every token's source range, so the error messages can point at the exact "
                    "column where the input went wrong; the tests cover empty input and nested groups.";
    std::vector<KeyContent> keys;
    for (int i = 0; i < 6; ++i) keys.push_back(KeyContent::focus(s, FocusPart::text(i)));
    keys.push_back(KeyContent::focus(s, FocusPart::title()));
    keys.push_back(KeyContent::focus(s, FocusPart::status()));
    keys.push_back(KeyContent::empty());
    PadLayout layout(keys, PadMode::focus(s.uid()));
    for (double t : {1000.0, 1002.0, 1004.0, 1006.0}) {
        auto images = renderer->render(layout, t);
        for (const auto& img : images) {
            EXPECT_LE(img.jpeg.size(), keyPacketBudget);
            ASSERT_TRUE(decodeJPEG(img.jpeg));
        }
    }
    auto jobs = FrostedKeypadRendererTestAccess::resolveJobs(*renderer, layout, std::nullopt, 1006.5);
    auto f = jobs[0].as<FocusJob>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(std::holds_alternative<FocusTileText::Transcript>(f->tile.value));
}
