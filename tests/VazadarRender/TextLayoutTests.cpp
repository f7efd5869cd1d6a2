#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/TextLines.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vazadar {
namespace {

using Lines = std::vector<std::string>;

TEST(RenderEnvironmentTest, FourCharCodesAndWords) {
    EXPECT_EQ(fourCharCode(""), 0u);
    EXPECT_EQ(fourCharCode("wght"), 0x77676874u);
    EXPECT_EQ(fourCharCode("opsz"), 0x6F70737Au);
    EXPECT_EQ(fourCharCode("xwght"), 0x77676874u);  // only the last four bytes remain
    auto words = splitOnWhitespace("  a\tb\n\nc  ");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0], "a");
    EXPECT_EQ(words[1], "b");
    EXPECT_EQ(words[2], "c");
    EXPECT_TRUE(splitOnWhitespace("").empty());
    EXPECT_TRUE(splitOnWhitespace("    ").empty());
    EXPECT_EQ(splitOnWhitespace("x\r\ny").size(), 2u);
    // A non-breaking space and an ideographic space are not separators.
    EXPECT_EQ(splitOnWhitespace("a\xC2\xA0" "b").size(), 1u);
    EXPECT_EQ(collapseWhitespace(" Which \n  file? "), "Which file?");
}

TEST(RenderEnvironmentTest, StageTimingSwitchOnlyForOne) {
    testing::ScopedEnvironment environment;
    for (auto [value, expected] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"01", false}, {"0", false}, {"true", false}, {" 1", false}, {"", false}}) {
        environment.set("VAZADAR_PERF_STAGES", value);
        EXPECT_EQ(profileStagesFromEnvironment(), expected) << value;
    }
    environment.unset("VAZADAR_PERF_STAGES");
    EXPECT_FALSE(profileStagesFromEnvironment());
}

TEST(KeyTextWrapTest, ByCharacterCount) {
    EXPECT_EQ(wrapLines("abcdefghij kl", 4), (Lines{"abcd", "efgh", "ij", "kl"}));
    EXPECT_EQ(wrapLines("abcdefghij kl", 6), (Lines{"abcdef", "ghij", "kl"}));
    EXPECT_EQ(wrapLines("", 5), (Lines{""}));
    EXPECT_EQ(wrapLines("a  b", 10), (Lines{"a  b"}));  // runs of spaces survive
    EXPECT_EQ(wrapLines("abc", 0), (Lines{"a", "b", "c"}));  // at least one character per line
    // Characters, not bytes: five accented letters and a family emoji per line of 3.
    EXPECT_EQ(wrapLines("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3), (Lines{"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}));
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    EXPECT_EQ(wrapLines(family + family + family, 2), (Lines{family + family, family}));
}

TEST(KeyTextWrapTest, GridWrap) {
    auto grid = wrapGridLines("hello world.", 10);
    EXPECT_EQ(grid, (std::vector<GridLine>{{"hello", 0}, {"world.", 6}}));
    EXPECT_EQ(wrapGridLines("abcdefghij.", 10), (std::vector<GridLine>{{"abcdefghij.", 0}}));
    EXPECT_EQ(wrapGridLines("path/to/somewhere", 10), (std::vector<GridLine>{{"path/to/", 0}, {"somewhere", 8}}));
    EXPECT_EQ(wrapGridLines("src/components/x", 10), (std::vector<GridLine>{{"src/compon", 0}, {"ents/x", 10}}));
    EXPECT_EQ(wrapGridLines("", 10), (std::vector<GridLine>{{"", 0}}));
    EXPECT_EQ(wrapGridLines("ab cd ef", 5), (std::vector<GridLine>{{"ab cd", 0}, {"ef", 6}}));
    EXPECT_EQ(wrapGridTexts("see a/b/c/d/e/f/g", 6), (Lines{"see", "a/b/c/", "d/e/f/", "g"}));
    // A word cut several times keeps counting offsets through the pieces.
    auto cut = wrapGridLines("x abcdefghijklmnopqrstuvwxy", 10);
    EXPECT_EQ(cut, (std::vector<GridLine>{{"x", 0}, {"abcdefghij", 2}, {"klmnopqrst", 12}, {"uvwxy", 22}}));
}

TEST(KeyTextWrapTest, ByWidth) {
    const FontRef& font = test::shippedFonts().name;
    auto lines = wrapLines("the quick brown fox jumps over the lazy dog", font, 60);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(TextLines::measuredWidth(line, font), 60) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dog");
    // A word longer than the width is cut into the longest fitting prefixes.
    auto cut = wrapLines("a Supercalifragilisticexpialidocious", font, 50);
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut[0], "a");
    for (size_t i = 1; i + 1 < cut.size(); ++i) {
        EXPECT_LE(TextLines::measuredWidth(cut[i], font), 50);
        std::string longer = cut[i] + cut[i + 1].substr(0, 1);
        EXPECT_GT(TextLines::measuredWidth(longer, font), 50);
    }
    EXPECT_TRUE(wrapLines("   ", font, 50).empty());
}

TEST(MarqueeTest, Offsets) {
    auto [a, b] = marqueeOffsets(9, 1, 45, 200, 20);
    EXPECT_DOUBLE_EQ(a, 9 - 45);
    EXPECT_DOUBLE_EQ(b, 9 + 175);
    EXPECT_DOUBLE_EQ(marqueeOffsets(0, 5, 45, 200, 20).first, -5);
    EXPECT_DOUBLE_EQ(marqueeOffsets(0, -3, 45, 200, 20).first, 0);
    EXPECT_DOUBLE_EQ(marqueeOffsets(0, NAN, 45, 200, 20).first, 0);
    EXPECT_DOUBLE_EQ(marqueeOffsets(0, INFINITY, 45, 200, 20).first, 0);
    // Demo: 12 passes per minute, so phase 60 equals phase 0.
    for (double phase : {0.0, 7.3, 31.0}) {
        auto p = demoMarqueeOffsets(9, phase, 45, 200, 20);
        auto q = demoMarqueeOffsets(9, phase + 60, 45, 200, 20);
        EXPECT_NEAR(p.first, q.first, 1e-9);
    }
    EXPECT_NEAR(demoMarqueeOffsets(0, 5, 45, 200, 20).first, -std::fmod(220 * 5 * 12 / 60.0, 220), 1e-9);
    EXPECT_TRUE(std::isfinite(demoMarqueeOffsets(0, 5, 0, 0, 0).first));
}

TEST(MarqueeTest, FittingTextIsOneStampAndWideTextScrollsInsideItsBox) {
    const FontSet& fonts = test::shippedFonts();
    const std::string fits = "Short";
    KeyTextRects rects;
    {
        KeyTextRects::Installation install(rects);
        test::KeySurface key;
        drawMarqueeLine(fits, key.canvas(), fonts.name, TextInk::primary, 9, 20, 100, 1, 3, 45, 0, true);
        EXPECT_GT(key.totalAlpha(), 0);
    }
    ASSERT_EQ(rects.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(rects.rects[0].x, 9);

    // Exactly as wide as maxWidth: does not scroll.
    double width = TextLines::measuredWidth(fits, fonts.name);
    rects.rects.clear();
    {
        KeyTextRects::Installation install(rects);
        test::KeySurface key;
        drawMarqueeLine(fits, key.canvas(), fonts.name, TextInk::primary, 9, 20, width, 1, 3, 45, 0, true);
    }
    ASSERT_EQ(rects.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(rects.rects[0].width, width);

    const std::string wide = "A session name that is much too wide for a key";
    test::KeySurface key;
    drawMarqueeLine(wide, key.canvas(), fonts.name, TextInk::primary, 9, 20, 100, 1, 3, 45, 0, true);
    // Nothing outside the clip box (9, 6, 100, 19).
    EXPECT_EQ(key.alphaSum(0, 0, 9, 118), 0);
    EXPECT_EQ(key.alphaSum(109, 0, 118, 118), 0);
    EXPECT_EQ(key.alphaSum(0, 25, 118, 118), 0);
    EXPECT_GT(key.alphaSum(20, 6, 100, 25), 0);
    // Faded edges: the first and last columns are much fainter than the middle.
    long edge = key.alphaSum(9, 6, 10, 25) + key.alphaSum(108, 6, 109, 25);
    long middle = key.alphaSum(58, 6, 60, 25);
    EXPECT_LT(edge, middle / 2 + 1);

    // Measuring records the clip box only and draws nothing.
    auto measured = measureKeyTextRects([&](Canvas& c) {
        drawMarqueeLine(wide, c, fonts.name, TextInk::primary, 9, 20, 100, 1, 3, 45, 0, true);
    });
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0], (RectF{9, 6, 100, 19}));
}

TEST(TextLinesTest, CacheKeysAndEviction) {
    const FontRef& font = test::shippedFonts().mono;
    TextLines::clearThreadCache();
    auto a = TextLines::line("cache", font, RGBAColor{1, 1, 1, 1}, true);
    auto b = TextLines::line("cache", font, RGBAColor{1, 1, 1, 1}, true);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(TextLines::cachedCount(), 1u);
    // Another font object with equal attributes is another entry.
    FontRef twin = Font::make(font->requestedFamily(), font->size(), font->weight(), font->axes());
    TextLines::line("cache", twin, RGBAColor{1, 1, 1, 1}, true);
    EXPECT_EQ(TextLines::cachedCount(), 2u);
    // Another alpha is another entry; uncached lines leave the cache alone.
    TextLines::line("cache", font, RGBAColor{1, 1, 1, 0.5}, true);
    EXPECT_EQ(TextLines::cachedCount(), 3u);
    TextLines::line("uncached", font, RGBAColor{1, 1, 1, 1}, false);
    EXPECT_EQ(TextLines::cachedCount(), 3u);
    for (int i = 0; TextLines::cachedCount() < 256; ++i) TextLines::line("line " + std::to_string(i), font, {}, true);
    EXPECT_EQ(TextLines::cachedCount(), 256u);
    TextLines::line("one more", font, {}, true);
    EXPECT_EQ(TextLines::cachedCount(), 1u);
    // Each thread has its own cache.
    size_t other = 99;
    std::thread([&] {
        other = TextLines::cachedCount();
        TextLines::line("elsewhere", font, {}, true);
    }).join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(TextLines::cachedCount(), 1u);
}

TEST(KeyTextStampTest, TruncatesRecordsAndMeasures) {
    const FontSet& fonts = test::shippedFonts();
    const std::string longText = "This text is far too long for the key text column";
    KeyTextRects rects;
    test::KeySurface key;
    double width;
    {
        KeyTextRects::Installation install(rects);
        width = stampKeyTextLine(key.canvas(), longText, 9, 36, 100, fonts.head, RGBAColor::fromRGB(TextInk::primary), 1);
    }
    EXPECT_LE(width, 100);
    EXPECT_GT(width, 80);
    ASSERT_EQ(rects.rects.size(), 1u);
    EXPECT_DOUBLE_EQ(rects.rects[0].width, width);
    EXPECT_LT(rects.rects[0].y, 36 - 8);
    EXPECT_GT(rects.rects[0].maxY(), 36);
    EXPECT_EQ(key.alphaSum(111, 0, 118, 118), 0);
    EXPECT_GT(key.alphaSum(9, 20, 109, 40), 0);

    // The measuring pass records every line once and draws nothing.
    test::KeySurface untouched;
    auto measured = measureKeyTextRects([&](Canvas&) {
        stampKeyTextLine(untouched.canvas(), "one", 9, 20, 100, fonts.name, {}, 1);
        stampKeyTextLine(untouched.canvas(), "two", 9, 36, 100, fonts.head, {}, 1);
    });
    EXPECT_EQ(measured.size(), 2u);
    EXPECT_EQ(untouched.totalAlpha(), 0);
    EXPECT_EQ(KeyTextRects::current(), nullptr);
}

TEST(KeyTextStampTest, ShadowScalesWithTheContext) {
    const FontSet& fonts = test::shippedFonts();
    // A shadow reaches beyond the glyphs; at scale 2 it covers twice the distance in pixels.
    auto spread = [&](double scale) {
        test::KeySurface key(scale);
        stampKeyTextLine(key.canvas(), "I", 50, 60, 100, fonts.hubBig, RGBAColor::fromRGB(TextInk::primary), 1);
        int side = key.pixelSide();
        int minY = side;
        for (int y = 0; y < side && minY == side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (key.alphaAt(x, y) > 0) {
                    minY = y;
                    break;
                }
            }
        }
        return minY;
    };
    TextLines::clearThreadCache();
    int one = spread(1.0);
    size_t afterNative = TextLines::cachedCount();
    int two = spread(2.0);
    EXPECT_EQ(TextLines::cachedCount(), afterNative);  // other scales bypass the cache
    EXPECT_GT(afterNative, 0u);
    EXPECT_LT(one, 60);
    EXPECT_NEAR(two, 2 * one, 6);
}

}  // namespace
}  // namespace vazadar

namespace vazadar {
namespace {

TEST(CanvasTest, ShadowBlurKeepsMassAndSymmetry) {
    for (double sigma : {1.75, 3.0, 12.0}) {
        const int side = 121, mid = 60;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
        unsigned char* d = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = mid - 2; y <= mid + 2; ++y) {
            for (int x = mid - 2; x <= mid + 2; ++x) d[y * stride + x] = 255;
        }
        cairo_surface_mark_dirty(s);
        blurAlphaSurface(s, sigma);
        long mass = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) mass += d[y * stride + x];
        }
        EXPECT_NEAR(static_cast<double>(mass), 25.0 * 255, 25.0 * 255 * 0.08) << sigma;
        EXPECT_EQ(d[mid * stride + mid - 7], d[mid * stride + mid + 7]) << sigma;
        EXPECT_EQ(d[(mid - 7) * stride + mid], d[(mid + 7) * stride + mid]) << sigma;
        EXPECT_LT(d[mid * stride + mid], 255) << sigma;
        EXPECT_GT(d[mid * stride + mid + 4], 0) << sigma;
        cairo_surface_destroy(s);
    }
}

}  // namespace
}  // namespace vazadar

namespace {

std::vector<uint8_t> pixelsOf(vazadar::test::KeySurface& key) {
    cairo_surface_flush(key.surface());
    const uint8_t* data = cairo_image_surface_get_data(key.surface());
    return std::vector<uint8_t>(data, data + cairo_image_surface_get_stride(key.surface()) * key.pixelSide());
}

void clear(vazadar::test::KeySurface& key) {
    cairo_t* cr = key.canvas().cr();
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

TEST(KeyTextStampTest, KeptShadowsDrawWhatAFreshCanvasDraws) {
    using namespace vazadar;
    const FontSet& fonts = test::shippedFonts();
    struct Stamp {
        std::string text;
        double x, baseline, maxWidth;
        RGBAColor color;
        double alpha;
    };
    const RGBAColor ink = RGBAColor::fromRGB(0xF2E8DC);
    // Each case differs from the first in one thing a kept shadow must not be mistaken over.
    const std::vector<Stamp> stamps = {
        {"Thinking hard", 9, 36, 100, ink, 1},
        {"Thinking hard", 9, 36, 100, ink, 1},           // the same again: reused
        {"Thinking harder", 9, 36, 100, ink, 1},         // other text
        {"Thinking hard", 9.5, 36, 100, ink, 1},         // moved by half a point
        {"Thinking hard", 9, 50, 100, ink, 1},           // another line
        {"Thinking hard", 9, 36, 40, ink, 1},            // truncated
        {"Thinking hard", 9, 36, 100, RGBAColor::fromRGB(0x40A0FF), 1},  // other ink
        {"Thinking hard", 9, 36, 100, ink, 0.3},         // fainter shadow
    };
    test::KeySurface reused;
    for (size_t i = 0; i < stamps.size(); ++i) {
        const Stamp& s = stamps[i];
        test::KeySurface fresh;
        stampKeyTextLine(fresh.canvas(), s.text, s.x, s.baseline, s.maxWidth, fonts.head, s.color, s.alpha);
        clear(reused);
        stampKeyTextLine(reused.canvas(), s.text, s.x, s.baseline, s.maxWidth, fonts.head, s.color, s.alpha);
        EXPECT_EQ(pixelsOf(reused), pixelsOf(fresh)) << "stamp " << i;
    }
}
