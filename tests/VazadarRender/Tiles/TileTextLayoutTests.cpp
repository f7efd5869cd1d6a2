// The text layout of detail tiles: metrics of both looks, title breaks, the status row and its
// timer, body lines around the mark, the globe and the exit line.
#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"

namespace vazadar {
namespace {

using Look = DetailTileRenderer::Look;
using Op = DetailTileRenderer::TextOp;

std::vector<const Op*> linesOf(const DetailTileRenderer::TextLayout& layout) {
    std::vector<const Op*> out;
    for (const auto& op : layout.ops)
        if (op.kind == Op::Kind::line) out.push_back(&op);
    return out;
}

TEST(TileTextLayoutTest, StylesUseTheShippedFaces) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    auto phone = renderer.textStyle(text, 342, 254, Look::phone);
    auto keypad = renderer.textStyle(text, 118, 118, Look::keypad);
    // A fallback family would pass every size check; the faces must be the shipped ones.
    EXPECT_EQ(phone.name->loadedFamily(), "Google Sans Flex");
    EXPECT_EQ(phone.body->loadedFamily(), "Google Sans Flex");
    EXPECT_EQ(keypad.name->loadedFamily(), "Google Sans Code");
    EXPECT_EQ(keypad.timer->loadedFamily(), "Google Sans Code");
    EXPECT_EQ(phone.name->weight(), 640);
    EXPECT_EQ(phone.state.get(), phone.timer.get());
}

TEST(TileTextLayoutTest, MetricsOfBothLooks) {
    struct Row {
        int w, h;
        Look look;
        bool focusHeader;
        double pad, title, state, body, lineGap;
        int maxBody;
    } rows[] = {
        {118, 118, Look::keypad, false, 9, 15, 14.5, 12, 1.0, 3},
        {200, 80, Look::keypad, false, 9, 15, 14.5, 12, 1.04, 2},
        {236, 236, Look::keypad, false, 18, 30, 29, 24, 1.0, 3},
        {300, 100, Look::keypad, true, std::round(9 * 100 / 118.0), 15 * 100 / 118.0, 14.5 * 100 / 118.0,
         12 * 100 / 118.0, 1.0, 3},
        {342, 254, Look::phone, false, 18, 44, 30, 24, 1.06, 3},
        {600, 150, Look::phone, false, 16, 34, 26, 23, 1.06, 2},
        {600, 150, Look::phone, true, std::round(18 * 150 / 254.0), 44 * 150 / 254.0, 30 * 150 / 254.0,
         24 * 150 / 254.0, 1.06, 3},
    };
    DetailTileRenderer renderer;
    for (const auto& r : rows) {
        auto text = test::sessionText();
        text.focusHeader = r.focusHeader;
        auto st = renderer.textStyle(text, r.w, r.h, r.look);
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h << " focusHeader " << r.focusHeader);
        EXPECT_DOUBLE_EQ(st.m.pad, r.pad);
        EXPECT_NEAR(st.m.title, r.title, 1e-9);
        EXPECT_NEAR(st.m.state, r.state, 1e-9);
        EXPECT_NEAR(st.m.body, r.body, 1e-9);
        EXPECT_DOUBLE_EQ(st.m.lineGap, r.lineGap);
        EXPECT_EQ(st.m.maxBodyLines, r.maxBody);
    }
}

TEST(TileTextLayoutTest, KeypadColoursFollowTheState) {
    DetailTileRenderer renderer;
    const OrbPalette& p = renderer.orbPalette(AgentKind::claudeCode);
    struct Row {
        SessionActivity activity;
        uint32_t name;
        double nameAlpha;
        uint32_t body;
    } rows[] = {
        {SessionActivity::offline, p.textDim, 1, p.text},
        {SessionActivity::waitingPermission, p.text, 0.9, p.textDim},
        {SessionActivity::tool, p.text, 1, p.text},
        {SessionActivity::thinking, p.text, 1, p.textDim},
    };
    for (const auto& r : rows) {
        auto text = test::sessionText();
        text.activity = r.activity;
        auto st = renderer.textStyle(text, 118, 118, Look::keypad);
        EXPECT_EQ(st.nameColor, RGBAColor::fromRGB(r.name, r.nameAlpha)) << toString(r.activity);
        EXPECT_EQ(st.bodyColor, RGBAColor::fromRGB(r.body)) << toString(r.activity);
        EXPECT_EQ(st.accent, RGBAColor::fromRGB(p.accent.at(r.activity)));
    }
    auto phone = renderer.textStyle(test::sessionText(), 342, 254, Look::phone);
    EXPECT_EQ(phone.halo, RGBAColor::fromRGB(p.bg, 0.9));
}

TEST(TileTextLayoutTest, WideTileKeepsTitleAndRightTextOnOneBaseline) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.title = "";
    text.lines = {"one", "two", "three", "four", "five"};
    auto st = renderer.textStyle(text, 600, 150, Look::phone);
    auto layout = renderer.layout(text, st, 600, 150);
    auto lines = linesOf(layout);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0]->line->text(), " ");
    EXPECT_EQ(lines[1]->point.y, lines[0]->point.y);
    // The right text ends at the inner edge.
    EXPECT_NEAR(lines[2]->point.x + lines[2]->line->width(), 600 - st.m.pad, 0.01);
    EXPECT_FALSE(layout.hasRow());
    EXPECT_EQ(layout.titleBottom, 0);
    EXPECT_EQ(lines[3]->line->text(), "one");
    EXPECT_EQ(lines[4]->line->text(), "two \xC2\xB7 three \xC2\xB7 four \xC2\xB7 five");
}

TEST(TileTextLayoutTest, TitleBreaksAfterAWord) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.title = "Refactor the parser module for speed";
    text.lines = {};
    auto st = renderer.textStyle(text, 342, 254, Look::phone);
    auto layout = renderer.layout(text, st, 342, 254);
    auto lines = linesOf(layout);
    ASSERT_GE(lines.size(), 2u);
    std::string first = lines[0]->line->text(), second = lines[1]->line->text();
    EXPECT_EQ(first + " " + second, text.title);
    EXPECT_LE(lines[0]->line->width(), 342 - 2 * st.m.pad);
    EXPECT_GT(lines[1]->point.y, lines[0]->point.y);
    EXPECT_GT(layout.titleBottom, lines[1]->point.y);
    EXPECT_EQ(layout.rowTop, layout.titleBottom);
}

TEST(TileTextLayoutTest, TimerLeavesTheRowWhenTheStateDoesNotFitBesideIt) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.state = "Waiting for permission to continue";
    text.tool = "";
    text.timer = "12:34:56";
    text.lines = {"first line"};
    auto st = renderer.textStyle(text, 118, 118, Look::keypad);
    auto layout = renderer.layout(text, st, 118, 118);
    EXPECT_TRUE(layout.moved);
    auto lines = linesOf(layout);
    // Title, the state alone on the row, then the timer leading the first body line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(layout.rowEnd - layout.rowBegin, 1u);
    EXPECT_EQ(layout.ops[layout.rowBegin].line->text(), text.state);
    bool found = false;
    for (const auto* l : lines) found = found || l->line->text().rfind("12:34:56 \xC2\xB7", 0) == 0;
    EXPECT_TRUE(found);

    text.state = "Tool";
    text.timer = "0:05";
    auto fits = renderer.layout(text, st, 118, 118);
    EXPECT_FALSE(fits.moved);
    ASSERT_EQ(fits.rowEnd - fits.rowBegin, 2u);
    const auto& timer = fits.ops[fits.rowBegin + 1];
    EXPECT_EQ(timer.line->text(), "0:05");
    EXPECT_NEAR(timer.point.x + timer.line->width(), 118 - st.m.pad, 0.01);
    EXPECT_EQ(timer.point.y, fits.ops[fits.rowBegin].point.y);
}

TEST(TileTextLayoutTest, LastBodyLineGathersTheRest) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.agent.reset();
    text.lines = {"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda", "second", "third", "fourth"};
    auto st = renderer.textStyle(text, 342, 254, Look::phone);
    auto layout = renderer.layout(text, st, 342, 254);
    auto lines = linesOf(layout);
    const Op* last = lines.back();
    EXPECT_NE(last->line->text().find("\xC2\xB7 fourth"), std::string::npos) << last->line->text();
    EXPECT_LE(last->line->width(), 342 - 2 * st.m.pad + 0.01);
    // Three body lines at most.
    int body = 0;
    for (const auto* l : lines) body += l->line->font() == st.body;
    EXPECT_EQ(body, 3);
}

TEST(TileTextLayoutTest, GlobeAndMarkShareTheCorner) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.isRemote = true;
    auto st = renderer.textStyle(text, 342, 254, Look::phone);
    auto withMark = renderer.layout(text, st, 342, 254);
    const Op *mark = nullptr, *globe = nullptr;
    for (const auto& op : withMark.ops) {
        if (op.kind == Op::Kind::monogram) mark = &op;
        if (op.kind == Op::Kind::remote) globe = &op;
    }
    ASSERT_TRUE(mark && globe);
    const double o = std::round(254 * 0.16);
    EXPECT_DOUBLE_EQ(globe->rect.width, o);
    EXPECT_DOUBLE_EQ(globe->rect.x, 342 - st.m.pad - o - st.m.pad - o);
    EXPECT_DOUBLE_EQ(globe->rect.y, 254 - st.m.pad - o);
    EXPECT_NEAR(mark->point.x + mark->line->width(), 342 - st.m.pad, 0.01);
    ASSERT_TRUE(withMark.markRect && withMark.markReach);
    EXPECT_LE(withMark.markReach->minX(), withMark.markRect->minX() - std::ceil(st.blur * 3 + 3) + 0.01);

    text.agent.reset();
    auto bare = renderer.layout(text, st, 342, 254);
    globe = nullptr;
    for (const auto& op : bare.ops)
        if (op.kind == Op::Kind::remote) globe = &op;
    ASSERT_TRUE(globe);
    EXPECT_DOUBLE_EQ(globe->rect.x, 342 - st.m.pad - o);

    // Keypad: the 28-unit glyph box, 4 units in from the corner.
    auto kst = renderer.textStyle(text, 118, 118, Look::keypad);
    auto keypad = renderer.layout(text, kst, 118, 118);
    for (const auto& op : keypad.ops)
        if (op.kind == Op::Kind::remote) {
            EXPECT_EQ(op.rect, (RectF{86, 86, 28, 28}));
        }
}

TEST(TileTextLayoutTest, ExitLineShrinksOnACrowdedTile) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    text.agent.reset();
    text.exitLine = "Press to leave";
    auto st = renderer.textStyle(text, 342, 254, Look::phone);
    text.lines = {};
    auto roomy = renderer.layout(text, st, 342, 254);
    EXPECT_DOUBLE_EQ(renderer.lastExitSize().exit, 24 * 0.7);
    const auto& exit = roomy.ops.back();
    EXPECT_NEAR(254 - exit.point.y - exit.line->descent(), 18 * 0.85, 0.01);

    // Crowded tiles: the size shrinks, never below max(0.4 body, 7), and the line keeps at
    // least max(round(0.3 pad), 2) above the bottom.
    text.title = "A title long enough to take two lines on the tile";
    text.lines = {"first body line", "second body line", "third body line"};
    int shrunk = 0;
    for (int h = 254; h >= 140; h -= 6) {
        auto small = renderer.textStyle(text, 342, h, Look::phone);
        auto laid = renderer.layout(text, small, 342, h);
        double size = renderer.lastExitSize().exit;
        if (size < small.m.body * 0.7 - 1e-9) {
            ++shrunk;
            EXPECT_GE(size, std::max(small.m.body * 0.4, 7.0)) << h;
        }
        const auto& line = laid.ops.back();
        EXPECT_GE(h - line.point.y - line.line->descent(), std::max(std::round(small.m.pad * 0.3), 2.0) - 1e-9) << h;
    }
    EXPECT_GT(shrunk, 0);
}

TEST(TileTextLayoutTest, MeasuringCollectorRecordsLinesAndDrawsNothing) {
    DetailTileRenderer renderer;
    auto text = test::sessionText();
    auto st = renderer.textStyle(text, 342, 254, Look::phone);
    auto layout = renderer.layout(text, st, 342, 254);
    TileImage layer = makeTileImage(CAIRO_FORMAT_ARGB32, 342, 254);
    cairo_t* cr = cairo_create(layer.get());
    KeyTextRects collector;
    collector.measuring = true;
    {
        KeyTextRects::Installation install(collector);
        Canvas canvas(cr);
        DetailTileRenderer::draw(layout.ops, canvas);
    }
    cairo_destroy(cr);
    size_t textOps = 0;
    for (const auto& op : layout.ops) textOps += op.line != nullptr;
    ASSERT_EQ(collector.rects.size(), textOps);
    const auto& title = layout.ops.front();
    EXPECT_EQ(collector.rects.front(), (RectF{title.point.x, title.point.y - title.line->ascent(),
                                              title.line->width(), title.line->ascent() + title.line->descent()}));
    for (const auto& r : collector.rects) {
        EXPECT_GE(r.minX(), 0);
        EXPECT_LE(r.maxX(), 342.01);
        EXPECT_GE(r.minY(), 0);
        EXPECT_LE(r.maxY(), 254.01);
    }
    EXPECT_EQ(test::alphaSum(layer), 0);
}

}  // namespace
}  // namespace vazadar
