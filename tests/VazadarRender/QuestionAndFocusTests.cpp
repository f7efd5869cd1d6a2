#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Text/FocusTileText.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "VazadarRender/Text/QuestionFaces.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {
namespace {

using test::find;

using test::traced;

QuestionOptionTile option(int64_t number, std::string label, std::string detail = "") {
    QuestionOptionTile t;
    t.number = number;
    t.label = std::move(label);
    t.detail = std::move(detail);
    return t;
}

TEST(QuestionFacesTest, OptionBadgesAndDimming) {
    const FontSet& fonts = test::shippedFonts();
    const PaletteSet& palette = PaletteSet::standard();
    QuestionOptionTile tile = option(2, "Keep both");
    tile.dimmed = true;
    test::KeySurface dim;
    auto dimmed = traced([&](Canvas& c) { drawQuestionOption(c, tile, fonts, palette, 0); }, &dim);
    EXPECT_NEAR(dim.alphaAt(115, 115), 153, 1);  // the veil at 0.6
    EXPECT_NEAR(find(dimmed, "Keep both")->color.alpha, 0.35, 1e-9);
    EXPECT_NEAR(find(dimmed, "2")->color.alpha, 0.35, 1e-9);

    tile.dimmed = false;
    tile.picked = true;
    tile.multi = true;
    test::KeySurface picked;
    auto pickedTrace = traced([&](Canvas& c) { drawQuestionOption(c, tile, fonts, palette, 0); }, &picked);
    auto number = find(pickedTrace, "2");
    EXPECT_EQ(number->color, RGBAColor::fromRGB(0x0B0908));
    EXPECT_FALSE(number->shadowed);
    EXPECT_GE(picked.alphaAt(11, 10), 250);  // a filled rounded square reaches into its corner
    EXPECT_GT(picked.alphaSum(91, 16, 107, 28), 0);  // the check mark
    tile.multi = false;
    test::KeySurface circle;
    traced([&](Canvas& c) { drawQuestionOption(c, tile, fonts, palette, 0); }, &circle);
    EXPECT_LT(circle.alphaAt(11, 10), 128);  // a circle leaves its corner open

    tile.readOnly = true;
    test::KeySurface readOnly;
    auto ro = traced([&](Canvas& c) { drawQuestionOption(c, tile, fonts, palette, 0); }, &readOnly);
    auto big = find(ro, "2");
    EXPECT_EQ(big->font, fonts.questionBadgeRO);
    EXPECT_EQ(big->x, 10);
    EXPECT_EQ(big->baseline, 31);
    EXPECT_EQ(readOnly.alphaSum(91, 16, 107, 28), 0);  // no check mark even when picked
}

TEST(QuestionFacesTest, OptionLabelAndDetail) {
    const FontSet& fonts = test::shippedFonts();
    const PaletteSet& palette = PaletteSet::standard();
    // Two label lines: the detail starts 18 below the second.
    std::string two = "Rename";
    while (wrapLines(two, fonts.name, 100).size() < 2) two += " file";
    auto twoLines = traced([&](Canvas& c) { drawQuestionOption(c, option(1, two, "short"), fonts, palette, 0); });
    EXPECT_EQ(find(twoLines, "short")->baseline, 56 + 17 + 18);
    // A label of three lines or more scrolls as one marquee line; the detail starts at 74.
    std::string label = "A very long answer label that certainly needs three or more lines to show";
    std::string detail;
    for (int i = 0; i < 40; ++i) detail += "detail ";
    auto longer = traced([&](Canvas& c) { drawQuestionOption(c, option(1, label, detail), fonts, palette, 3); });
    EXPECT_NE(find(longer, label), nullptr);
    std::vector<const KeyTextTrace::Stamp*> details;
    for (const auto& s : longer.stamps) {
        if (s.font == fonts.mono) details.push_back(&s);
    }
    ASSERT_EQ(details.size(), 3u);  // 74, 88, 102; the next would pass 110
    EXPECT_EQ(details[0]->baseline, 74);
    EXPECT_EQ(details[2]->baseline, 102);
    EXPECT_EQ(details[2]->text.substr(details[2]->text.size() - 3), "\xE2\x80\xA6");
}

TEST(QuestionFacesTest, StripLayoutCycle) {
    std::string text;
    for (int i = 0; i < 6 * 3; ++i) text += "abcdefghij ";  // 18 lines of 10, 6 rows of 3
    EXPECT_EQ(questionStripLayout(text, false, 0).rows.size(), 6u);
    struct Row {
        double elapsed, scroll, alpha;
    } six[] = {{0, 0, 1}, {2.4, 0, 1}, {2.75, 0.5, 1}, {3.0, 1, 1}, {4.9, 1, 1}, {5.25, 1, 0.5}, {5.5, 0, 1}, {-3, 0, 1}};
    for (const auto& row : six) {
        auto layout = questionStripLayout(text, false, row.elapsed);
        EXPECT_NEAR(layout.scroll, row.scroll, 1e-6) << row.elapsed;
        EXPECT_NEAR(layout.alpha, row.alpha, 1e-6) << row.elapsed;
    }
    std::string seven;
    for (int i = 0; i < 7 * 3; ++i) seven += "abcdefghij ";
    EXPECT_NEAR(questionStripLayout(seven, false, 5.25).scroll, 1.5, 1e-6);
    EXPECT_NEAR(questionStripLayout(seven, false, 7.75).alpha, 0.5, 1e-6);
    EXPECT_NEAR(questionStripLayout(seven, false, 8.0).scroll, 0, 1e-6);
    auto five = questionStripLayout("one two three", true, 100);
    EXPECT_EQ(five.scroll, 0);
    EXPECT_EQ(five.alpha, 1);
    EXPECT_EQ(five.rows.size(), 2u);  // "one two" and "three" on one key
}

TEST(QuestionFacesTest, StripTopLines) {
    const FontSet& fonts = test::shippedFonts();
    const PaletteSet& palette = PaletteSet::standard();
    QuestionStrip strip = QuestionStrip::make(" Pick\n a  target ", "Where should the build go?", false, 1, 3, false,
                                              false, false, 0);
    auto first = traced([&](Canvas& c) { drawQuestionStrip(c, 0, strip, fonts, palette, 1); });
    EXPECT_NE(find(first, "Pick a target"), nullptr);
    EXPECT_NE(find(first, "Where"), nullptr);
    auto second = traced([&](Canvas& c) { drawQuestionStrip(c, 1, strip, fonts, palette, 1); });
    EXPECT_NE(find(second, "pick one"), nullptr);
    auto third = traced([&](Canvas& c) { drawQuestionStrip(c, 2, strip, fonts, palette, 1); });
    auto count = find(third, "2 of 3");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->x, std::round(109 - TextLines::measuredWidth("2 of 3", fonts.monoMed)));
    strip.readOnly = true;
    strip.count = 1;
    EXPECT_EQ(find(traced([&](Canvas& c) { drawQuestionStrip(c, 1, strip, fonts, palette, 1); }), "pick one"), nullptr);
    EXPECT_EQ(find(traced([&](Canvas& c) { drawQuestionStrip(c, 2, strip, fonts, palette, 1); }), "1 of 1"), nullptr);
}

TEST(QuestionFacesTest, OtherAndSendKeys) {
    const FontSet& fonts = test::shippedFonts();
    auto other = traced([&](Canvas& c) { drawQuestionOther(c, false, false, fonts); });
    EXPECT_NE(find(other, "Other"), nullptr);
    EXPECT_NE(find(other, "tap"), nullptr);
    auto otherRO = traced([&](Canvas& c) { drawQuestionOther(c, true, false, fonts); });
    EXPECT_EQ(otherRO.stamps.size(), 1u);

    // A two-line bottom text moves the mark up to centre 66 - 5.
    QuestionSendState send(QuestionSendMode::send, 0, true, "Two answers picked so far, hold to send them");
    test::KeySurface high, low;
    auto sendTrace = traced([&](Canvas& c) { drawQuestionSend(c, send, fonts); }, &high);
    EXPECT_NE(find(sendTrace, "Send"), nullptr);
    EXPECT_NE(find(sendTrace, "hold"), nullptr);
    EXPECT_EQ(sendTrace.stamps.back().baseline, 110);
    QuestionSendState single(QuestionSendMode::send, 0, true, "");
    traced([&](Canvas& c) { drawQuestionSend(c, single, fonts); }, &low);
    EXPECT_GT(high.alphaSum(35, 36, 83, 39), 0);  // ring top at 61 - 24
    EXPECT_EQ(low.alphaSum(35, 36, 83, 39), 0);   // ring top at 66 - 24
    // Hold progress draws an arc only when enabled and above zero.
    auto arcPixels = [&](double progress, bool enabled) {
        test::KeySurface key;
        traced([&](Canvas& c) { drawQuestionSend(c, QuestionSendState(QuestionSendMode::send, progress, enabled, ""), fonts); },
               &key);
        return key.alphaSum(80, 60, 86, 72);  // right side of the ring
    };
    EXPECT_GT(arcPixels(1, true), arcPixels(0, true));
    EXPECT_EQ(arcPixels(1, false), arcPixels(0, false));

    auto hidden = traced([&](Canvas& c) {
        drawQuestionSend(c, QuestionSendState(QuestionSendMode::hidden, 0, false, "Only this"), fonts);
    });
    ASSERT_EQ(hidden.stamps.size(), 1u);
    EXPECT_EQ(hidden.stamps[0].baseline, 20);
    auto answered = traced([&](Canvas& c) {
        drawQuestionSend(c, QuestionSendState(QuestionSendMode::answered, 0, false, "x"), fonts);
    });
    EXPECT_NE(find(answered, "Answered"), nullptr);
    EXPECT_NE(find(answered, "on computer"), nullptr);
    auto onMac = traced([&](Canvas& c) {
        drawQuestionSend(c, QuestionSendState(QuestionSendMode::answerOnMac, 0, false, "x"), fonts);
    });
    EXPECT_NE(find(onMac, "tap"), nullptr);
    EXPECT_EQ(find(onMac, "x"), nullptr);
}

TEST(FocusTileTextTest, TitleStatusAgentsAndNone) {
    const FontSet& fonts = test::shippedFonts();
    const PaletteSet& palette = PaletteSet::standard();
    std::string name;
    for (int i = 0; i < 12; ++i) name += "Longword" + std::to_string(i) + " ";
    FocusTileText title{FocusTileText::Title{name, "claude-opus-4-with-a-long-model-name", true}};
    auto t = traced([&](Canvas& c) { drawFocusTileText(title, c, fonts, palette, std::nullopt, 0, 1); });
    std::vector<const KeyTextTrace::Stamp*> nameLines;
    for (const auto& s : t.stamps) {
        if (s.font == fonts.focusName) nameLines.push_back(&s);
    }
    ASSERT_EQ(nameLines.size(), 4u);
    EXPECT_EQ(nameLines[3]->baseline, 89);
    EXPECT_EQ(nameLines[3]->text.substr(nameLines[3]->text.size() - 3), "\xE2\x80\xA6");
    EXPECT_DOUBLE_EQ(find(t, "claude-opus-4-with-a-long-model-name")->maxWidth, 73);
    test::KeySurface hiddenTitle;
    auto none = traced([&](Canvas& c) { drawFocusTileText(title, c, fonts, palette, std::nullopt, 0, 0); }, &hiddenTitle);
    EXPECT_TRUE(none.stamps.empty());
    EXPECT_GT(hiddenTitle.totalAlpha(), 0);  // the globe stays

    PhaseText p;
    p.state = OrbState::thinking;
    p.t0 = 0;
    p.line3 = "3 agents";
    FocusTileText status{FocusTileText::Status{p}};
    auto s = traced([&](Canvas& c) { drawFocusTileText(status, c, fonts, palette, 30.0, 65, 1); });
    EXPECT_NE(find(s, "0:30"), nullptr);  // frozen timer
    EXPECT_EQ(find(s, "3 agents"), nullptr);
    EXPECT_TRUE(isAgentCountLine("1 agent"));
    EXPECT_FALSE(isAgentCountLine("3 agents running"));
    EXPECT_FALSE(isAgentCountLine(" agents"));
    p.line3 = "3 agents running";
    auto running = traced([&](Canvas& c) {
        drawFocusTileText(FocusTileText{FocusTileText::Status{p}}, c, fonts, palette, std::nullopt, 65, 1);
    });
    EXPECT_NE(find(running, "3 agents running"), nullptr);
    EXPECT_NE(find(running, "1:05"), nullptr);

    test::KeySurface one, twelve;
    auto a1 = traced([&](Canvas& c) { drawFocusTileText(FocusTileText{FocusTileText::Agents{1}}, c, fonts, palette, {}, 0, 1); },
                     &one);
    EXPECT_NE(find(a1, "agent"), nullptr);
    EXPECT_EQ(one.alphaSum(26, 80, 118, 95), 0);  // one dot only
    auto a12 = traced(
        [&](Canvas& c) { drawFocusTileText(FocusTileText{FocusTileText::Agents{12}}, c, fonts, palette, {}, 0, 1); },
        &twelve);
    EXPECT_NE(find(a12, "agents"), nullptr);
    EXPECT_NE(find(a12, "+"), nullptr);
    EXPECT_GT(twelve.alphaSum(94, 83, 103, 93), 0);  // the eighth dot at x 94

    test::KeySurface untouched;
    traced([&](Canvas& c) { drawFocusTileText(FocusTileText{}, c, fonts, palette, {}, 0, 1); }, &untouched);
    EXPECT_EQ(untouched.totalAlpha(), 0);
}

TEST(FocusTileTextTest, TranscriptBottomRowClipsAndHashing) {
    const FontSet& fonts = test::shippedFonts();
    FocusRowsLayout::Tile tile;
    tile.bottomRow = true;
    tile.lines = {{"upper", 30, 1, false}, {"lower", 80, 1, true}};
    tile.caretX = 60;
    tile.caretY = 70;
    test::KeySurface key;
    drawFocusTileText(FocusTileText{FocusTileText::Transcript{tile}}, key.canvas(), fonts, PaletteSet::standard(), {}, 0,
                      1);
    EXPECT_GT(key.alphaSum(0, 0, 118, 47), 0);
    EXPECT_EQ(key.alphaSum(0, 47, 118, 118), 0);

    FocusTileText a{FocusTileText::ApproveAllow{0.5, ApprovalFeedback::sent, "Bash"}};
    FocusTileText b{FocusTileText::ApproveAllow{0.5, ApprovalFeedback::sent, "Bash"}};
    FocusTileText c{FocusTileText::ApproveAllow{0.5, std::nullopt, "Bash"}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<FocusTileText>()(a), std::hash<FocusTileText>()(b));
    EXPECT_NE(a, c);
    EXPECT_NE(std::hash<FocusTileText>()(a), std::hash<FocusTileText>()(c));
    EXPECT_NE(std::hash<FocusTileText>()(FocusTileText{}),
              std::hash<FocusTileText>()(FocusTileText{FocusTileText::QuestionOther{}}));
}

}  // namespace
}  // namespace vazadar
