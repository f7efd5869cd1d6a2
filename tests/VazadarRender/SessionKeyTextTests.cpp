#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/SessionKeyText.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {
namespace {

PhaseText phase(OrbState state, double t0, std::string line2 = "", std::string line3 = "") {
    PhaseText p;
    p.state = state;
    p.t0 = t0;
    p.line2 = std::move(line2);
    p.line3 = std::move(line3);
    return p;
}

using test::find;

KeyTextTrace draw(const SessionKeyTextInput& in, test::KeySurface* surface = nullptr) {
    KeyTextTrace trace;
    KeyTextTrace::Installation install(trace);
    test::KeySurface local;
    test::KeySurface& key = surface ? *surface : local;
    drawSessionKeyText(key.canvas(), in, test::shippedFonts(), PaletteSet::standard());
    return trace;
}

TEST(SessionKeyTextTest, EmptyKeyFadesOutItsName) {
    SessionKeyTextInput in;
    in.name = "Gone";
    in.previous = phase(OrbState::idle, 0);
    in.phase = phase(OrbState::empty, 0);
    in.progress = 1;
    test::KeySurface key;
    EXPECT_TRUE(draw(in, &key).stamps.empty());
    EXPECT_EQ(key.totalAlpha(), 0);
    in.progress = 0.5;
    auto trace = draw(in);
    auto name = find(trace, "Gone");
    ASSERT_NE(name, nullptr);
    EXPECT_DOUBLE_EQ(name->color.alpha, 0.5);
    EXPECT_EQ(name->x, 9);
    EXPECT_EQ(name->baseline, 20);
}

TEST(SessionKeyTextTest, CrossFadeHalves) {
    SessionKeyTextInput in;
    in.name = "Build";
    in.previous = phase(OrbState::idle, 0, "Resting");
    in.phase = phase(OrbState::thinking, 10, "Pondering");
    in.now = 20;
    in.progress = 0.5;  // neither state line is visible
    auto mid = draw(in);
    for (const char* line : {"Resting", "Pondering"}) {
        auto s = find(mid, line);
        if (s) {
            EXPECT_LE(s->color.alpha, 1e-9) << line;
        }
    }
    in.progress = 0.25;
    auto early = draw(in);
    ASSERT_NE(find(early, "Resting"), nullptr);
    double q = 1 - (0.5 * 0.5 * (3 - 2 * 0.5));  // 1 - smoothstep(0.5)
    EXPECT_NEAR(find(early, "Resting")->color.alpha, q, 1e-9);
    EXPECT_NEAR(find(early, "Pondering")->color.alpha, 0, 1e-9);
    in.progress = 1;
    auto done = draw(in);
    EXPECT_EQ(find(done, "Resting"), nullptr);
    EXPECT_NEAR(find(done, "Pondering")->color.alpha, 1, 1e-9);
}

TEST(SessionKeyTextTest, WaitingDimsTheName) {
    SessionKeyTextInput in;
    in.name = "Deploy";
    in.phase = phase(OrbState::permission, 0);
    auto waiting = draw(in);
    EXPECT_NEAR(find(waiting, "Deploy")->color.alpha, 0.9, 1e-9);
    in.previous = phase(OrbState::permission, 0);
    in.phase = phase(OrbState::tool, 0);
    in.progress = 0.25;
    auto changing = draw(in);
    EXPECT_NEAR(find(changing, "Deploy")->color.alpha, 0.925, 1e-6);
    EXPECT_EQ(find(waiting, "Waiting")->color, RGBAColor::fromRGB(PaletteSet::standard().accent(OrbState::permission)));
}

TEST(SessionKeyTextTest, PinnedNameScrollsPastEightySevenPoints) {
    const FontSet& fonts = test::shippedFonts();
    // A name between 87 and 100 points wide.
    std::string name = "Wide";
    while (TextLines::measuredWidth(name, fonts.name) <= 90) name += "n";
    ASSERT_LT(TextLines::measuredWidth(name, fonts.name), 100);
    SessionKeyTextInput in;
    in.name = name;
    in.phase = phase(OrbState::idle, 0);
    auto plain = measureKeyTextRects([&](Canvas& c) { drawSessionKeyText(c, in, fonts, PaletteSet::standard()); });
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(plain[0], (RectF{9, 6, 87, 19}));
    in.isPinned = true;
    auto pinned = measureKeyTextRects([&](Canvas& c) { drawSessionKeyText(c, in, fonts, PaletteSet::standard()); });
    ASSERT_FALSE(pinned.empty());
    EXPECT_EQ(pinned[0], (RectF{9, 6, 87, 19}));  // the marquee's clip box
}

TEST(SessionKeyTextTest, TimeTexts) {
    const FontSet& fonts = test::shippedFonts();
    SessionKeyTextInput in;
    in.name = "Old";
    in.phase = phase(OrbState::offline, 0);
    in.phase.lastSeenAt = 0;
    in.now = 7200;
    auto offline = draw(in);
    auto ago = find(offline, "2h ago");
    ASSERT_NE(ago, nullptr);
    EXPECT_EQ(ago->font, fonts.mono);
    EXPECT_EQ(ago->color, RGBAColor::fromRGB(0x6B5F52));
    EXPECT_EQ(ago->x, std::round(109 - TextLines::measuredWidth("2h ago", fonts.mono)));
    EXPECT_EQ(find(offline, "Old")->color, RGBAColor::fromRGB(0xA39482));

    in.phase = phase(OrbState::thinking, 0);
    in.now = 75;
    auto thinking = draw(in);
    auto clock = find(thinking, "1:15");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->font, fonts.monoMed);
    EXPECT_EQ(clock->color, RGBAColor::fromRGB(0xA39482));
    // The state line's room leaves the time text its place.
    auto state = find(thinking, "Thinking");
    EXPECT_DOUBLE_EQ(state->maxWidth, 100 - TextLines::measuredWidth("1:15", fonts.monoMed) - 4);

    // The demo clock drives the time when the clock is not live.
    in.clockLive = false;
    in.demoNow = 5;
    EXPECT_NE(find(draw(in), "0:05"), nullptr);
}

TEST(SessionKeyTextTest, RemoteMonogramAndGlobe) {
    const FontSet& fonts = test::shippedFonts();
    SessionKeyTextInput in;
    in.name = "Remote";
    in.phase = phase(OrbState::idle, 0);
    in.mark = KeyGlyph::Mark::monogram("Cc");
    in.isRemote = true;
    auto trace = draw(in);
    auto mono = find(trace, "Cc");
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->x, 89);
    EXPECT_EQ(mono->baseline, 104);
    EXPECT_NEAR(mono->color.alpha, 0.8, 1e-9);
    auto rects = measureKeyTextRects([&](Canvas& c) { drawSessionKeyText(c, in, fonts, PaletteSet::standard()); });
    EXPECT_NE(std::find(rects.begin(), rects.end(), RectF{52, 86, 28, 28}), rects.end());
    in.isRemote = false;
    EXPECT_EQ(find(draw(in), "Cc")->baseline, 110);
}

TEST(SessionKeyTextTest, QuestionDigitsReplaceTheThirdLine) {
    const FontSet& fonts = test::shippedFonts();
    SessionKeyTextInput in;
    in.name = "Ask";
    in.phase = phase(OrbState::question, 0, "", "ignored third line");
    in.phase.questionOptions = 3;
    auto trace = draw(in);
    EXPECT_EQ(find(trace, "ignored third line"), nullptr);
    for (int i = 1; i <= 3; ++i) {
        auto digit = find(trace, std::to_string(i));
        ASSERT_NE(digit, nullptr);
        EXPECT_EQ(digit->baseline, 50);
        EXPECT_NEAR(digit->x, 16.5 + 19 * (i - 1) - TextLines::measuredWidth(std::to_string(i), fonts.questionDigit) / 2,
                    1e-9);
    }
    EXPECT_NE(find(trace, "hold"), nullptr);
    in.phase.questionOptions = 5;
    auto five = draw(in);
    EXPECT_NE(find(five, "4"), nullptr);
    EXPECT_EQ(find(five, "5"), nullptr);
    EXPECT_EQ(find(five, "hold"), nullptr);
}

TEST(SessionKeyTextTest, StreamingShowsStreamOrScrollsTheThirdLine) {
    SessionKeyTextInput in;
    in.name = "Writer";
    in.phase = phase(OrbState::streaming, 100);
    in.phase.stream = "Hello there";
    in.phase.streamT0 = 100;
    in.now = 101;
    auto streaming = draw(in);
    EXPECT_NE(find(streaming, "Hello there"), nullptr);
    EXPECT_NE(find(streaming, "Writing"), nullptr);
    EXPECT_EQ(find(streaming, "0:01"), nullptr);  // no time text while streaming

    in.phase.line3 = "A third line that is certainly wider than one hundred points";
    in.now = 102;
    auto scrolled = draw(in);
    EXPECT_EQ(find(scrolled, "Hello there"), nullptr);
    auto copies = 0;
    for (const auto& s : scrolled.stamps) {
        if (s.text == in.phase.line3) {
            ++copies;
            // 26 points per second for two seconds since t0: the first copy is 52 points left.
            if (copies == 1) {
                EXPECT_NEAR(s.x, 9 - 52, 1e-9);
            }
        }
    }
    EXPECT_GE(copies, 1);
}

TEST(SessionKeyTextTest, PinDrawsInItsCorner) {
    test::KeySurface key;
    drawPinnedMark(key.canvas());
    EXPECT_GT(key.alphaSum(99, 5, 110, 20), 0);
    EXPECT_EQ(key.totalAlpha(), key.alphaSum(98, 4, 110, 21));
}

}  // namespace
}  // namespace vazadar
