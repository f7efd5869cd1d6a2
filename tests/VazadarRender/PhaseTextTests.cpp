#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Text/PhaseText.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "VazadarRender/Text/TypewriterLayout.hpp"

namespace vazadar {
namespace {

PhaseText phaseOf(OrbState state, double t0 = 0) {
    PhaseText p;
    p.state = state;
    p.t0 = t0;
    return p;
}

TEST(PhaseTextTest, DurationTexts) {
    struct Row {
        double seconds;
        const char* compact;
        const char* clock;
    } rows[] = {
        {0, "0s", "0:00"},        {5, "5s", "0:05"},      {59.9, "59s", "0:59"},   {60, "1m", "1:00"},
        {3599, "59m", "59:59"},   {3600, "1h", "1h"},     {-4, "0s", "0:00"},      {2e9, "277777h", "277777h"},
        {NAN, "0s", "0:00"},      {INFINITY, "277777h", "277777h"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(compactDurationText(row.seconds), row.compact) << row.seconds;
        EXPECT_EQ(elapsedText(row.seconds, true), row.clock) << row.seconds;
        EXPECT_EQ(elapsedText(row.seconds, false), row.compact) << row.seconds;
    }
}

TEST(PhaseTextTest, RelativeTimeTexts) {
    PhaseText seen = phaseOf(OrbState::offline);
    seen.lastSeenAt = 1000;
    struct Row {
        double after;
        const char* text;
    } rows[] = {{59.9, ""}, {60, "1m ago"}, {3599, "59m ago"}, {3600, "1h ago"}, {86399, "23h ago"}, {86400, "1d ago"},
                {-100, ""}};
    for (const auto& row : rows) EXPECT_EQ(seen.relativeTimeText(1000 + row.after), row.text) << row.after;
    EXPECT_EQ(phaseOf(OrbState::offline).relativeTimeText(500), "");
    EXPECT_EQ(phaseOf(OrbState::thinking, 100).relativeTimeText(165), "1:05");
    EXPECT_EQ(phaseOf(OrbState::idle, 100).relativeTimeText(165), "1m");
    EXPECT_EQ(phaseOf(OrbState::done, 100).relativeTimeText(130), "30s");
    EXPECT_EQ(phaseOf(OrbState::question, 100).relativeTimeText(130), "0:30");
}

TEST(PhaseTextTest, StateLineAndFittedTime) {
    const FontSet& fonts = test::shippedFonts();
    PhaseText p = phaseOf(OrbState::thinking, 0);
    EXPECT_EQ(p.stateLine(), "Thinking");
    EXPECT_EQ(phaseOf(OrbState::streaming).stateLine(), "Writing");
    EXPECT_EQ(phaseOf(OrbState::empty).stateLine(), "");
    EXPECT_EQ(p.fittedTimeText(65, fonts), "1:05");
    EXPECT_DOUBLE_EQ(p.stateLineRoom("", fonts), 100);
    EXPECT_DOUBLE_EQ(p.stateLineRoom("1:05", fonts), 100 - TextLines::measuredWidth("1:05", fonts.monoMed) - 4);

    // A state line that leaves room for "1m" but not "1:05" gets the compact form.
    const double clockWidth = TextLines::measuredWidth("1:05", fonts.monoMed);
    const double compactWidth = TextLines::measuredWidth("1m", fonts.monoMed);
    ASSERT_LT(compactWidth, clockWidth);
    std::string line;
    for (std::string candidate = "Reading"; candidate.size() < 60; candidate += "e") {
        double L = TextLines::measuredWidth(candidate, fonts.head);
        if (L + clockWidth + 4 > 100 && L + compactWidth + 4 <= 100) {
            line = candidate;
            break;
        }
    }
    ASSERT_FALSE(line.empty());
    p.line2 = line;
    EXPECT_EQ(p.fittedTimeText(65, fonts), "1m");
    p.line2 = "A state line far too long to leave any room at all";
    EXPECT_EQ(p.fittedTimeText(65, fonts), "");

    // A last-seen time is dropped, never shortened.
    PhaseText seen = phaseOf(OrbState::offline);
    seen.lastSeenAt = 0;
    seen.line2 = line;
    EXPECT_EQ(&seen.timeTextFont(fonts), &fonts.mono);
    EXPECT_EQ(&p.timeTextFont(fonts), &fonts.monoMed);
    seen.line2 = "A state line far too long to leave any room at all";
    EXPECT_EQ(seen.fittedTimeText(300, fonts), "");
}

TEST(PhaseTextTest, VisibleStreamCount) {
    PhaseText p = phaseOf(OrbState::streaming);
    p.stream = "h\xC3\xA9llo";  // five characters, six bytes
    p.streamT0 = 10;
    EXPECT_EQ(p.visibleStreamCount(10, 40), 0);
    EXPECT_EQ(p.visibleStreamCount(10.05, 40), 2);
    EXPECT_EQ(p.visibleStreamCount(11, 40), 5);
    EXPECT_EQ(p.visibleStreamCount(5, 40), 0);
    EXPECT_EQ(p.visibleStreamCount(20, 0), 0);
    EXPECT_EQ(p.visibleStreamCount(INFINITY, 40), 5);
    EXPECT_EQ(p.visibleStreamCount(NAN, 40), 5);
}

TEST(PhaseTextTest, HashAndEquality) {
    PhaseText a = phaseOf(OrbState::tool, 3);
    PhaseText b = a;
    EXPECT_EQ(std::hash<PhaseText>()(a), std::hash<PhaseText>()(b));
    b.kind = ToolKind::shell;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<PhaseText>()(a), std::hash<PhaseText>()(b));
    PhaseText z = phaseOf(OrbState::tool, 0.0), nz = phaseOf(OrbState::tool, -0.0);
    EXPECT_EQ(std::hash<PhaseText>()(z), std::hash<PhaseText>()(nz));
}

// A streaming phase whose typed text fills `rows` rows of the layout.
PhaseText streamingWithRows(const FontSet& fonts, int rows) {
    PhaseText p = phaseOf(OrbState::streaming);
    long perRow = static_cast<long>(std::floor(100 / fonts.streamAdvance));
    std::string text;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) text += " ";
        text += std::string(static_cast<size_t>(perRow), static_cast<char>('a' + r));
    }
    p.stream = text;
    p.streamT0 = 0;
    return p;
}

TEST(TypewriterLayoutTest, CaretBeforeTypingAndBlinking) {
    const FontSet& fonts = test::shippedFonts();
    PhaseText p = phaseOf(OrbState::streaming);
    p.stream = "Hello";
    p.streamT0 = 100;
    auto noText = [](const TypewriterLayout& l) {
        for (const auto& row : l.rows) {
            if (!row.text.empty()) return false;
        }
        return true;
    };
    auto layout = TypewriterLayout::make(p, fonts, false, std::nullopt, 100, 40);
    EXPECT_TRUE(noText(layout));
    ASSERT_TRUE(layout.caret.has_value());
    EXPECT_EQ(*layout.caret, (RectF{10, 41, 8, 13}));
    // Speed 0: nothing typed ever, caret steady (not blinking) at any time.
    for (double now : {100.2, 100.7, 5000.6}) {
        auto still = TypewriterLayout::make(p, fonts, false, std::nullopt, now, 0);
        EXPECT_TRUE(noText(still));
        EXPECT_TRUE(still.caret.has_value());
    }
    // An empty stream blinks: on in the first half of every second.
    PhaseText empty = phaseOf(OrbState::streaming);
    EXPECT_TRUE(TypewriterLayout::make(empty, fonts, false, std::nullopt, 7.25, 40).caret.has_value());
    EXPECT_FALSE(TypewriterLayout::make(empty, fonts, false, std::nullopt, 7.75, 40).caret.has_value());
    EXPECT_EQ(*TypewriterLayout::make(empty, fonts, false, std::nullopt, 7.25, 40).caret, (RectF{10, 41, 8, 13}));
}

TEST(TypewriterLayoutTest, ThreeRowsThenDoneShift) {
    const FontSet& fonts = test::shippedFonts();
    PhaseText p = streamingWithRows(fonts, 3);
    const double speed = 10;
    const double n = static_cast<double>(p.stream.size());
    const double doneAt = n / speed;
    // Long after the newest row began, before the stream ends: baselines 52, 68, 84.
    auto typing = TypewriterLayout::make(p, fonts, false, std::nullopt, doneAt - 0.001, speed);
    ASSERT_EQ(typing.rows.size(), 3u);
    EXPECT_DOUBLE_EQ(typing.rows[0].base, 52);
    EXPECT_DOUBLE_EQ(typing.rows[1].base, 68);
    EXPECT_DOUBLE_EQ(typing.rows[2].base, 84);
    EXPECT_DOUBLE_EQ(typing.rows[0].alpha, 0.85);
    EXPECT_DOUBLE_EQ(typing.rows[2].alpha, 1);
    // With a corner mark the older rows are at 0.8; a quiet alpha replaces it.
    auto marked = TypewriterLayout::make(p, fonts, true, std::nullopt, doneAt - 0.001, speed);
    EXPECT_DOUBLE_EQ(marked.rows[0].alpha, 0.8);
    auto quiet = TypewriterLayout::make(p, fonts, false, 0.55, doneAt - 0.001, speed);
    EXPECT_DOUBLE_EQ(quiet.rows[1].alpha, 0.55);
    // 0.6 s after the stream is done the block has moved up 16 points; the top row is gone.
    auto done = TypewriterLayout::make(p, fonts, false, std::nullopt, doneAt + 0.61, speed);
    ASSERT_EQ(done.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(done.rows[0].base, 52);
    EXPECT_DOUBLE_EQ(done.rows[1].base, 68);
}

TEST(TypewriterLayoutTest, NewRowFadesInAndFifthRowScrolls) {
    const FontSet& fonts = test::shippedFonts();
    PhaseText p = streamingWithRows(fonts, 5);
    const double speed = 10;
    long perRow = static_cast<long>(std::floor(100 / fonts.streamAdvance));
    ASSERT_GE(perRow, 8);
    const double fifthStarts = static_cast<double>(4 * (perRow + 1)) / speed;
    // The instant the fifth row starts: it is invisible and the block has not moved yet.
    auto start = TypewriterLayout::make(p, fonts, false, 0.55, fifthStarts + 1e-9, speed);
    ASSERT_EQ(start.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(start.rows.front().base, 52);
    EXPECT_DOUBLE_EQ(start.rows.front().alpha, 0.55);
    // The previous row keeps the standard factor while the newest is still invisible.
    bool sawStandard = false;
    for (const auto& row : start.rows) sawStandard |= std::fabs(row.alpha - 0.85) < 1e-9;
    EXPECT_TRUE(sawStandard);
    // Half a second later the block has scrolled one step: the newest row sits at 100.
    auto later = TypewriterLayout::make(p, fonts, false, std::nullopt, fifthStarts + 0.6, speed);
    ASSERT_EQ(later.rows.size(), 4u);
    EXPECT_DOUBLE_EQ(later.rows.back().base, 100);
    EXPECT_DOUBLE_EQ(later.rows.back().alpha, 1);
    EXPECT_DOUBLE_EQ(later.rows.front().base, 52);
}

TEST(TypewriterLayoutTest, DrawsOnlyInsideItsClip) {
    const FontSet& fonts = test::shippedFonts();
    PhaseText p = streamingWithRows(fonts, 6);
    test::KeySurface key;
    drawStreamText(p, key.canvas(), fonts, PaletteSet::standard(), false, std::nullopt, 2.0, 1, 40);
    EXPECT_EQ(key.alphaSum(0, 0, 118, 24), 0);
    EXPECT_GT(key.alphaSum(0, 24, 118, 118), 0);
}

}  // namespace
}  // namespace vazadar
