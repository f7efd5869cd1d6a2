#include "Vazadar/VazadarApp/DetailTiles/FocusTileRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {
namespace {

using Line = FocusTileRenderer::Line;

FocusTileRenderer::Transcript transcript(std::vector<Line> lines, bool question = false) {
    FocusTileRenderer::Transcript t;
    t.heading = "Fix the build";
    t.lines = std::move(lines);
    t.agent = AgentKind::claudeCode;
    t.activity = SessionActivity::thinking;
    t.width = 600;
    t.height = 400;
    t.minSize = 24;
    t.maxSize = 44;
    t.question = question;
    return t;
}

std::vector<Line> manyLines(int count) {
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) lines.push_back({"Line number " + std::to_string(i) + " of the transcript"});
    return lines;
}

TEST(FocusTileRenderer, ShortTranscriptIsDrawnAtTheLargestSize) {
    FocusTileRenderer renderer;
    auto image = renderer.renderTranscript(transcript({{"All tests pass."}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image.get()), 600);
    EXPECT_EQ(renderer.lastTextSize(), 44);
    EXPECT_EQ(renderer.lastRowTexts(), std::vector<std::string>{"All tests pass."});
    EXPECT_EQ(renderer.lastRowCharacters(), std::vector<size_t>{15});
}

TEST(FocusTileRenderer, OverflowCutsTheOldestRowsOrInQuestionModeTheNewest) {
    FocusTileRenderer renderer;
    renderer.renderTranscript(transcript(manyLines(40)));
    EXPECT_EQ(renderer.lastTextSize(), 24);
    ASSERT_FALSE(renderer.lastRowTexts().empty());
    EXPECT_TRUE(renderer.lastRowTexts().front().starts_with("\u2026")) << renderer.lastRowTexts().front();
    EXPECT_NE(renderer.lastRowTexts().back().find("39"), std::string::npos);

    renderer.renderTranscript(transcript(manyLines(40), true));
    EXPECT_EQ(renderer.lastTextSize(), 22);
    ASSERT_FALSE(renderer.lastRowTexts().empty());
    EXPECT_NE(renderer.lastRowTexts().front().find("number 0 "), std::string::npos);
    EXPECT_TRUE(renderer.lastRowTexts().back().ends_with("\u2026")) << renderer.lastRowTexts().back();
}

TEST(FocusTileRenderer, EmptyLinesMakeNoRowsAndPlainPiecesMakeOneRowEach) {
    FocusTileRenderer renderer;
    renderer.renderTranscript(transcript({{"  \n "}, {"a\n\nb", false, false, true}}));
    EXPECT_EQ(renderer.lastRowTexts(), (std::vector<std::string>{"a", " ", "b"}));
}

TEST(FocusTileRenderer, RowGapsFollowTheLineKinds) {
    FocusTileRenderer renderer;
    const OrbPalette palette = renderer.palettes().orbPalette(AgentKind::claudeCode);
    const std::vector<Line> lines{{"message"}, {"Bash ls", false, true}, {"Read a.txt", false, true}};
    const auto rows = renderer.layoutRows(lines, palette, 20, 10, 500);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].gap, 0);
    EXPECT_DOUBLE_EQ(rows[1].gap, 16 * 0.55);  // K of a tool line is round(20 × 0.8)
    EXPECT_DOUBLE_EQ(rows[2].gap, 16 * 0.2);
    EXPECT_TRUE(rows[1].marker);
    EXPECT_DOUBLE_EQ(rows[1].x, 10 + std::round(16 * 0.9));
}

TEST(FocusTileRenderer, FontCacheEmptiesWholeAndOnANewTypeface) {
    FocusTileRenderer renderer;
    for (int i = 0; i < int(FocusTileRenderer::fontCapacity); ++i) renderer.font(false, false, 10 + i, 400);
    EXPECT_EQ(renderer.fontCount(), FocusTileRenderer::fontCapacity);
    renderer.font(false, false, 500, 400);
    EXPECT_EQ(renderer.fontCount(), 1u);
    renderer.setTypeface(std::nullopt);
    EXPECT_EQ(renderer.fontCount(), 1u);
    renderer.setTypeface(TypefacePreset::inter);
    EXPECT_EQ(renderer.fontCount(), 0u);
}

TEST(FocusTileRenderer, PhoneMinimumSizeGrowsWithTheWidth) {
    FocusTileRenderer renderer;
    const double narrow = renderer.minimumTextSize(41, 300);
    const double wide = renderer.minimumTextSize(41, 1400);
    EXPECT_GE(narrow, 16);
    EXPECT_LE(wide, 64);
    EXPECT_LE(narrow, wide);
    EXPECT_EQ(renderer.minimumTextSize(1000, 300), 16);
}

TEST(FocusTileRenderer, PlaceholderIsASmallJPEGOfThePaletteBackground) {
    FocusTileRenderer renderer;
    auto jpeg = renderer.placeholder(AgentKind::codex);
    ASSERT_TRUE(jpeg);
    auto decoded = decodeJPEG(*jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    const uint32_t bg = renderer.palettes().orbPalette(AgentKind::codex).bg;
    EXPECT_NEAR(decoded->rgb[0], int((bg >> 16) & 0xFF), 3);
    EXPECT_EQ(renderer.placeholder(AgentKind::codex), jpeg);
    EXPECT_FALSE(renderer.renderTranscript(transcript({{"x"}}, false)) == nullptr);
    auto none = transcript({{"x"}});
    none.width = 0;
    EXPECT_FALSE(renderer.renderTranscript(none));
}

}  // namespace
}  // namespace vazadar
