// The split focus request card and back button: body kinds at rest and scrolled, the scroll
// limit against the scrolled card, fades, wrapping and pixels.
#include <gtest/gtest.h>

#include "VazadarRender/Split/SplitFocusRenderer.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using Body = SplitRequestContent::Body;
using test::rgbAt;

SplitRequestContent card(Body kind, std::string body, std::string meta = "", std::string hint = "") {
    SplitRequestContent c;
    c.bodyKind = kind;
    c.tag = "Bash";
    c.tail = "just now";
    c.body = std::move(body);
    c.meta = std::move(meta);
    c.hint = std::move(hint);
    c.agent = AgentKind::claudeCode;
    return c;
}

std::string longProse() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "The build fails on the second step because the cache is stale. ";
    return text;
}

TEST(SplitFocusRenderer, CommandShowsTwoCentredLinesAtRestAndAllWhenScrolled) {
    SplitFocusRenderer r;
    auto c = card(Body::command, "ls\npwd\nmake test");
    ASSERT_TRUE(r.request(c, 400, 150, 1, 0));
    EXPECT_EQ(r.lastRequestRows(), 2);
    EXPECT_TRUE(r.lastRequestClipped());
    EXPECT_TRUE(r.lastRequestBottomFade());
    EXPECT_FALSE(r.lastRequestTopFade());
    ASSERT_TRUE(r.request(c, 400, 150, 1, 1));
    EXPECT_EQ(r.lastRequestRows(), 3);
    EXPECT_TRUE(r.lastRequestTopFade());
    EXPECT_DOUBLE_EQ(r.lastRequestMaxScroll(), r.requestScrollMax(c, 400, 150, 1));
}

TEST(SplitFocusRenderer, ScrollLimitMatchesTheScrolledCard) {
    struct Case {
        SplitRequestContent content;
        int64_t width, height;
        double scale;
    };
    const Case cases[] = {
        {card(Body::prose, longProse(), "meta", "hint"), 300, 200, 1},
        {card(Body::prose, longProse()), 600, 400, 2},
        {card(Body::command, "cat a\ncat b\ncat c\ncat d\ncat e\ncat f\ncat g"), 300, 150, 1},
        {card(Body::question, longProse(), "", "Reply on the phone"), 320, 180, 1},
    };
    for (const Case& k : cases) {
        SplitFocusRenderer drawer, measurer;
        const double limit = measurer.requestScrollMax(k.content, k.width, k.height, k.scale);
        EXPECT_GT(limit, 0);
        ASSERT_TRUE(drawer.request(k.content, k.width, k.height, k.scale, 1));
        EXPECT_DOUBLE_EQ(drawer.lastRequestMaxScroll(), limit);
        EXPECT_TRUE(drawer.lastRequestClipped());
        // Past the limit: the same as at the limit, without the bottom fade.
        TileImage past = drawer.request(k.content, k.width, k.height, k.scale, limit + 500);
        EXPECT_FALSE(drawer.lastRequestClipped());
        EXPECT_FALSE(drawer.lastRequestBottomFade());
        TileImage at = drawer.request(k.content, k.width, k.height, k.scale, limit);
        for (int y = 0; y < k.height; y += 7)
            for (int x = 0; x < k.width; x += 5) ASSERT_EQ(rgbAt(past, x, y), rgbAt(at, x, y)) << x << "," << y;
    }
}

TEST(SplitFocusRenderer, ProseThatFitsHasNoFadeOrScroll) {
    SplitFocusRenderer r;
    ASSERT_TRUE(r.request(card(Body::prose, "Two words\n\nagain"), 300, 200, 1, 0));
    EXPECT_EQ(r.lastRequestRows(), 2);  // the blank paragraph is dropped
    EXPECT_DOUBLE_EQ(r.lastRequestMaxScroll(), 0);
    EXPECT_FALSE(r.lastRequestBottomFade());
    EXPECT_FALSE(r.lastRequestClipped());
}

TEST(SplitFocusRenderer, QuestionSizeFitting) {
    SplitFocusRenderer r;
    const auto shortQuestion = card(Body::question, "Deploy now?");
    auto lines = SplitFocusRenderer::wrappedLines("Deploy now?", r.font(false, 22, 650), 0, 10, 262);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(r.request(shortQuestion, 300, 200, 1, 0));
    EXPECT_EQ(r.lastRequestRows(), 1);
    EXPECT_FALSE(r.lastRequestClipped());

    const auto longQuestion = card(Body::question, longProse());
    ASSERT_TRUE(r.request(longQuestion, 300, 120, 1, 0));
    EXPECT_TRUE(r.lastRequestClipped());
    EXPECT_DOUBLE_EQ(r.lastRequestMaxScroll(), 0);  // at rest a question records no scroll
    EXPECT_GT(r.requestScrollMax(longQuestion, 300, 120, 1), 0);
    // The tag line, 10 points of gap and 10 at the bottom leave the body its lines of 16 x 1.26.
    EXPECT_LE(r.lastRequestRows(), static_cast<int64_t>(120 / (16 * 1.26)));
}

TEST(SplitFocusRenderer, WrappedLinesCutTheLastAllowedLine) {
    SplitFocusRenderer r;
    FontRef font = r.font(false, 12, 450);
    auto all = SplitFocusRenderer::wrappedLines(longProse(), font, 0, SplitFocusRenderer::unbounded, 200);
    EXPECT_GT(all.size(), 3u);
    EXPECT_EQ(SplitFocusRenderer::naturalLineCount(longProse(), font, 200, 1000), static_cast<int64_t>(all.size()));
    auto three = SplitFocusRenderer::wrappedLines(longProse(), font, 0, 3, 200);
    ASSERT_EQ(three.size(), 3u);
    // The last line holds the rest of the paragraph, cut to the width.
    EXPECT_GT(three[2]->text().size(), all[2]->text().size());
    EXPECT_LE(three[2]->width(), 200);
    EXPECT_TRUE(SplitFocusRenderer::wrappedLines("\n\n", font, 0, 3, 200).empty());
}

TEST(SplitFocusRenderer, EmptySizeKeepsTheLastFacts) {
    SplitFocusRenderer r;
    ASSERT_TRUE(r.request(card(Body::command, "a\nb\nc"), 400, 150, 1, 0));
    EXPECT_FALSE(r.request(card(Body::prose, "x"), 0, 150, 1, 0));
    EXPECT_EQ(r.lastRequestRows(), 2);
    EXPECT_TRUE(r.lastRequestClipped());
    EXPECT_FALSE(r.back(std::nullopt, 10, 0, 1));
}

TEST(SplitFocusRenderer, CardColoursInCairoByteOrder) {
    SplitFocusRenderer r;
    const SplitPalette P = r.palette(AgentKind::claudeCode);
    TileImage image = r.request(card(Body::prose, ""), 300, 200, 1, 0);
    ASSERT_TRUE(image);
    // Outside the rounded corner the fill stays the top colour; the accent edge lights the left.
    EXPECT_EQ(rgbAt(image, 0, 0), P.cardTop);
    EXPECT_LT(test::channelDistance(rgbAt(image, 1, 100), P.accent),
              test::channelDistance(P.cardTop, P.accent) / 2);
    EXPECT_LE(test::channelDistance(rgbAt(image, 150, 198), P.cardBottom), 3);
    TileImage back = r.back(AgentKind::claudeCode, 40, 40, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(rgbAt(back, 20, 5), P.cardTop);
    EXPECT_LE(test::channelDistance(rgbAt(back, 17, 20), P.dim), 40);
}

TEST(SplitFocusRenderer, Goldens) {
    SplitFocusRenderer r;
    test::compareGolden("split-request-prose",
                        r.request(card(Body::prose, longProse(), "claude · main", "Allow on the keypad"), 320, 200, 2, 0));
    test::compareGolden("split-request-command", r.request(card(Body::command, "rm -rf build && make -j8"), 320, 160, 1, 0));
}

}  // namespace
}  // namespace vazadar
