// The hub strip and focus strip frames: keys, caches, frozen frames, pixels and byte order,
// the legacy text, text layers, fonts, phone controls and goldens.
#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Hub/HubStripRenderer.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "tests/VazadarRender/Tiles/TileTestSupport.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

using testing::session;
using test::rgbAt;

constexpr double now = 800000000.5;
const AgentKind codex{"codex"};

PadLayout pageOf(const std::vector<SessionSnapshot>& sessions, std::optional<HubSummary> summary = std::nullopt) {
    std::vector<KeyContent> keys;
    for (const auto& s : sessions) keys.push_back(KeyContent::session(s));
    while (keys.size() < 8) keys.push_back(KeyContent::empty());
    keys.push_back(KeyContent::hub(summary ? *summary : HubSummary::build(sessions, 0, "")));
    return PadLayout(std::move(keys), PadMode::grid());
}

std::vector<SessionSnapshot> working() {
    return {session("a", 0, SessionActivity::thinking), session("b", 1, SessionActivity::tool, "local", codex),
            session("c", 2, SessionActivity::done)};
}

std::vector<SessionSnapshot> resting() {
    return {session("a", 0, SessionActivity::done), session("b", 1, SessionActivity::offline)};
}

HubStripRenderer::Frame stripAt(HubStripRenderer& r, const PadLayout& layout, double t, int64_t w = 390,
                                int64_t h = 75, bool reduced = false, const Appearance& a = Appearance::standard()) {
    return r.frame(layout, KeypadTheme::frosted, a, t, w, h, reduced, std::nullopt);
}

TEST(HubStripRenderer, NoHubKeyOrNoSizeGivesNoImage) {
    HubStripRenderer r;
    PadLayout noHub(std::vector<KeyContent>(9, KeyContent::empty()), PadMode::grid());
    EXPECT_EQ(stripAt(r, noHub, now).key, "hub-strip:none");
    EXPECT_FALSE(stripAt(r, noHub, now).image);
    EXPECT_EQ(stripAt(r, pageOf(working()), now, 0, 75).key, "hub-strip:none");
    EXPECT_EQ(stripAt(r, pageOf(working()), now, 390, 0).key, "hub-strip:none");
    EXPECT_EQ(r.focusFrame(std::nullopt, nullptr, "", Appearance::standard(), 0, 10, "").key, "focus-hub-strip:none");
    // Times that cannot be counted in frames draw nothing rather than stop.
    EXPECT_FALSE(stripAt(r, pageOf(working()), std::nan(""), 390, 75).image);
    EXPECT_FALSE(stripAt(r, pageOf(working()), 1e300, 390, 75).image);
}

TEST(HubStripRenderer, EqualInputsReuseTheImageAndChangedInputsGiveNewKeys) {
    HubStripRenderer r;
    r.legacyHubLayout = true;
    const PadLayout layout = pageOf(working());
    auto first = stripAt(r, layout, now);
    ASSERT_TRUE(first.image);
    EXPECT_TRUE(first.key.starts_with("hub-strip:live:"));
    auto again = stripAt(r, layout, now + 0.001);  // same frame index
    EXPECT_EQ(again.key, first.key);
    EXPECT_EQ(again.image.get(), first.image.get());

    Appearance hidden = Appearance::standard();
    hidden.textHidden = true;
    auto sessions = working();
    sessions[0].title = "renamed";
    sessions[1].activity = SessionActivity::waitingPermission;
    const std::vector<std::string> keys{
        stripAt(r, layout, now + 1.0 / 30).key,
        stripAt(r, layout, now, 391).key,
        stripAt(r, layout, now, 390, 76).key,
        stripAt(r, layout, now, 392).key,
        stripAt(r, layout, now, 393).key,
        stripAt(r, layout, now, 390, 75, false, hidden).key,
        stripAt(r, pageOf(sessions), now).key,
        r.frame(layout, KeypadTheme::neko, Appearance::standard(), now, 390, 75, false, std::nullopt).key,
        r.frame(layout, KeypadTheme::frosted, Appearance::standard(), now, 390, 75, false,
                DemoLoopClock::make(DemoLoopProfile::hero60_v1, 12.5, 0)).key,
    };
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_NE(keys[i], first.key) << i;
    EXPECT_TRUE(keys.back().starts_with("hub-strip:demo:hero60_v1:"));
    EXPECT_EQ(r.cachedImageCount(), HubStripRenderer::imageCapacity);
    EXPECT_EQ(r.bufferSizeCount(), HubStripRenderer::bufferCapacity);
    // The first image has been evicted: drawing it again makes a new image with the same key.
    auto redrawn = stripAt(r, layout, now);
    EXPECT_EQ(redrawn.key, first.key);
    EXPECT_NE(redrawn.image.get(), first.image.get());
}

TEST(HubStripRenderer, ProductionStudyFreezesWhenStillOrReducedMotion) {
    HubStripRenderer r;
    EXPECT_EQ(stripAt(r, pageOf(resting()), now).key, stripAt(r, pageOf(resting()), now + 5).key);
    const PadLayout busy = pageOf(working());
    EXPECT_NE(stripAt(r, busy, now).key, stripAt(r, busy, now + 1).key);
    EXPECT_EQ(stripAt(r, busy, now, 390, 75, true).key, stripAt(r, busy, now + 1, 390, 75, true).key);
    HubStripRenderer legacy;
    legacy.legacyHubLayout = true;
    EXPECT_NE(stripAt(legacy, busy, now, 390, 75, true).key, stripAt(legacy, busy, now + 1, 390, 75, true).key);
}

TEST(HubStripRenderer, StripDestinationShowsThePage) {
    auto destinations = [](int64_t page, int64_t pageCount, int64_t w, int64_t h) {
        HubSummary summary = HubSummary::build(working(), 0, "");
        summary.page = page;
        summary.pageCount = pageCount;
        HubStripRenderer r;
        KeyTextTrace trace;
        KeyTextTrace::Installation install(trace);
        stripAt(r, pageOf(working(), summary), now, w, h);
        std::vector<std::string> texts;
        for (const auto& s : trace.stamps) texts.push_back(s.text);
        return texts;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    EXPECT_TRUE(has(destinations(1, 3, 700, 150), "Page 2 of 3"));
    EXPECT_FALSE(has(destinations(0, 1, 700, 150), "Page 1 of 1"));
    EXPECT_FALSE(has(destinations(1, 3, 150, 150), "Page 2 of 3"));
}

TEST(HubStripRenderer, BaseCellsAreTheBaseColourInCairoByteOrder) {
    HubStripRenderer r;
    auto f = stripAt(r, pageOf(working()), now, 700, 150, false);
    ASSERT_TRUE(f.image);
    cairo_surface_flush(f.image.get());
    const unsigned char* corner = tilePixel(f.image, 0, 0);
    ASSERT_NE(corner, nullptr);
    // Memory holds B, G, R, X.
    EXPECT_EQ(corner[0], 8);
    EXPECT_EQ(corner[1], 9);
    EXPECT_EQ(corner[2], 11);
    EXPECT_EQ(rgbAt(f.image, 0, 0), 0x0B0908u);
}

TEST(HubStripRenderer, TextHiddenShowsOnlyTheLight) {
    Appearance hidden = Appearance::standard();
    hidden.textHidden = true;
    HubStripRenderer r;
    r.legacyHubLayout = true;
    KeyTextTrace trace;
    KeyTextTrace::Installation install(trace);
    auto f = stripAt(r, pageOf(working()), now, 420, 152, false, hidden);
    ASSERT_TRUE(f.image);
    EXPECT_TRUE(trace.stamps.empty());
    EXPECT_TRUE(r.textLayers().empty());
}

struct LegacyCase {
    HubText text;
    std::vector<std::string> lines;
};

std::vector<std::string> legacyLines(const HubText& text, std::optional<std::string> caption = std::nullopt) {
    HubStripRenderer r;
    KeyTextTrace trace;
    KeyTextTrace::Installation install(trace);
    HubStripRenderer::Resolved resolved;
    resolved.text = text;
    resolved.lead = std::shared_ptr<const PaletteSet>(&PaletteSet::standard(), [](const PaletteSet*) {});
    if (caption) r.focusTextLayer(resolved, *caption, 420, 152);
    else r.textLayer(resolved, 420, 152);
    std::vector<std::string> out;
    for (const auto& s : trace.stamps) out.push_back(s.text);
    return out;
}

TEST(HubStripText, LegacyLayoutTexts) {
    auto agent = [](const char* kind, int64_t n) { return HubAgentTotal{AgentKind{kind}, n, 0x336699}; };
    const LegacyCase cases[] = {
        {HubText{0, 2, 1, 0, {}, {}}, {"1", "error", "none waiting", "2 working"}},
        {HubText{0, 0, 3, 0, {}, {}}, {"3", "errors", "none waiting"}},
        {HubText{2, 0, 1, 3, "fix tests", {}}, {"2", "waiting", "fix tests", "3 done · 1 error"}},
        {HubText{2, 1, 1, 3, "fix tests", {}}, {"2", "waiting", "fix tests", "1 working · 3 done"}},
        {HubText{0, 0, 0, 0, {}, {}}, {"0", "working", "none waiting"}},
        {HubText{0, 1, 0, 0, {}, {agent("claude-code", 250)}}, {"1", "working", "none waiting", "Claude Code 99+"}},
        {HubText{0, 1, 0, 0, {}, {agent("claude-code", 1), agent("codex", 2), agent("zcode", 3),
                                  agent("antigravity", 4), agent("kimi-code", 5)}},
         {"1", "working", "none waiting", "1", "2", "3", "+9"}},
    };
    for (const LegacyCase& c : cases) EXPECT_EQ(legacyLines(c.text), c.lines);
}

TEST(HubStripText, CaptionUsesSixTenthsOfTheBody) {
    HubStripRenderer r;
    KeyTextTrace trace;
    KeyTextTrace::Installation install(trace);
    HubStripRenderer::Resolved resolved;
    resolved.lead = std::shared_ptr<const PaletteSet>(&PaletteSet::standard(), [](const PaletteSet*) {});
    r.focusTextLayer(resolved, "Fixing the build", 420, 152);
    EXPECT_DOUBLE_EQ(r.lastBodySize(), 25);
    ASSERT_FALSE(trace.stamps.empty());
    EXPECT_EQ(trace.stamps.back().text, "Fixing the build");
    EXPECT_DOUBLE_EQ(trace.stamps.back().font->size(), 15);
    EXPECT_DOUBLE_EQ(trace.stamps.back().x, 14);
}

TEST(HubStripText, LayersAreReusedPerSizeAndDroppedAtAFifthSize) {
    HubStripRenderer r;
    r.legacyHubLayout = true;
    HubStripRenderer::Resolved resolved;
    resolved.lead = std::shared_ptr<const PaletteSet>(&PaletteSet::standard(), [](const PaletteSet*) {});
    resolved.text.working = 3;
    const HubStripTextLayer* first = r.textLayer(resolved, 420, 152);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasContent());
    EXPECT_LT(first->x0, first->x1);
    EXPECT_EQ(r.textLayer(resolved, 420, 152), first);
    for (int64_t w : {421, 422, 423}) r.textLayer(resolved, w, 152);
    EXPECT_EQ(r.textLayers().size(), 4u);
    r.textLayer(resolved, 424, 152);
    EXPECT_EQ(r.textLayers().size(), 1u);
    // Other text at a held size replaces that size's layer.
    resolved.text.working = 4;
    const HubStripTextLayer* changed = r.textLayer(resolved, 424, 152);
    EXPECT_EQ(r.textLayers().size(), 1u);
    EXPECT_EQ(r.textLayer(resolved, 424, 152), changed);
}

TEST(HubStripText, EmptyLayerHasNoContentAndBlendsNothing) {
    HubStripTextLayer layer(1, 8, 4);
    layer.trim();
    EXPECT_FALSE(layer.hasContent());
    EXPECT_EQ(layer.x0 + layer.x1 + layer.y0 + layer.y1, 0);
    std::vector<uint32_t> pixels(32, 0xFF0B0908u);
    layer.composite(pixels.data(), 8);
    for (uint32_t p : pixels) EXPECT_EQ(p, 0xFF0B0908u);
}

TEST(HubStripText, CompositeBlendsPremultipliedChannelsInCairoOrder) {
    HubStripTextLayer layer(1, 4, 2);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(layer.surface()));
    data[1] = 0x80400000u;  // alpha 128, premultiplied red 64
    cairo_surface_mark_dirty(layer.surface());
    layer.trim();
    EXPECT_EQ(layer.x0, 1);
    EXPECT_EQ(layer.x1, 2);
    EXPECT_EQ(layer.y1, 1);
    std::vector<uint32_t> pixels(8, 0xFF0B0908u);
    layer.composite(pixels.data(), 4);
    const uint32_t r = std::min(255u, (11u * 127 + 127) / 255 + 64), g = (9u * 127 + 127) / 255,
                   b = (8u * 127 + 127) / 255;
    EXPECT_EQ(pixels[1], 0xFF000000u | r << 16 | g << 8 | b);
    EXPECT_EQ(pixels[0], 0xFF0B0908u);
}

TEST(HubStripText, FontCacheEmptiesAtItsLimit) {
    HubStripRenderer r;
    for (int i = 0; i < 64; ++i) r.font(10 + i, 500);
    EXPECT_EQ(r.fontCount(), 64u);
    FontRef kept = r.font(10, 500);
    EXPECT_EQ(r.font(10, 500).get(), kept.get());
    r.font(200, 500);
    EXPECT_EQ(r.fontCount(), 1u);
}

TEST(HubStripRenderer, NewTypefaceDropsImages) {
    HubStripRenderer r;
    auto a = stripAt(r, pageOf(resting()), now);
    r.setTypeface(std::nullopt);
    EXPECT_EQ(stripAt(r, pageOf(resting()), now).image.get(), a.image.get());
    r.setTypeface(TypefacePreset::inter);
    EXPECT_EQ(r.cachedImageCount(), 0u);
    auto b = stripAt(r, pageOf(resting()), now);
    EXPECT_NE(b.key, a.key);
}

TEST(HubStripRenderer, FocusStripWithAndWithoutSummary) {
    HubStripRenderer r;
    auto empty = r.focusFrame(std::nullopt, nullptr, "", Appearance::standard(), 390, 75, "");
    ASSERT_TRUE(empty.image);
    EXPECT_TRUE(empty.key.starts_with("focus-hub-strip:"));
    EXPECT_EQ(rgbAt(empty.image, 389, 74), 0x0B0908u);
    HubSummary summary = HubSummary::build(working(), 0, "");
    auto full = r.focusFrame(summary, nullptr, "", Appearance::standard(), 390, 75, "");
    EXPECT_NE(full.key, empty.key);
    auto captioned = r.focusFrame(summary, nullptr, "", Appearance::standard(), 390, 75, "Fixing tests");
    EXPECT_NE(captioned.key, full.key);
    EXPECT_EQ(r.focusFrame(summary, nullptr, "", Appearance::standard(), 390, 75, "Fixing tests").image.get(),
              captioned.image.get());

    TileImage backdrop = makeTileImage(CAIRO_FORMAT_RGB24, 39, 8);
    cairo_t* cr = cairo_create(backdrop.get());
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
    cairo_destroy(cr);
    Appearance hidden = Appearance::standard();
    hidden.textHidden = true;
    auto behind = r.focusFrame(summary, backdrop, "blue", hidden, 390, 75, "x");
    ASSERT_TRUE(behind.image);
    EXPECT_LE(test::channelDistance(rgbAt(behind.image, 200, 40), 0x336699), 1);
    EXPECT_NE(r.focusFrame(summary, backdrop, "other", hidden, 390, 75, "x").key, behind.key);
}

TEST(HubPhoneControls, ButtonsAtStripSize) {
    struct Case {
        HubPhoneControls controls;
        bool previousShown, previousLit;
    };
    const Case cases[] = {
        {{true, true, false}, false, false},
        {{false, true, true}, true, false},
        {{true, true, true}, true, true},
    };
    for (const Case& c : cases) {
        TileImage image = makeTileImage(CAIRO_FORMAT_RGB24, 700, 150);
        cairo_t* cr = cairo_create(image.get());
        {
            Canvas canvas(cr);
            c.controls.draw(canvas, 700, 150);
        }
        cairo_destroy(cr);
        // The gear's inner ring (centre 556, 75, radius 5.5) is always lit.
        EXPECT_GT(rgbAt(image, 556, 75 - 5) & 0xFF, 40u);
        EXPECT_LT(rgbAt(image, 556, 75) & 0xFF, 20u);  // only the faint disc fill
        // The previous chevron's middle point sits at (48 - 6, 75).
        const uint32_t tip = rgbAt(image, 42, 75) & 0xFF;
        if (!c.previousShown) {
            EXPECT_EQ(tip, 0u);
        } else if (c.previousLit) {
            EXPECT_GT(tip, 100u);
        } else {
            EXPECT_LT(tip, 80u);
            EXPECT_GT(tip, 10u);
        }
        // The next chevron's box starts at 604: its tip at (652 + 6, 75).
        EXPECT_EQ((rgbAt(image, 658, 75) & 0xFF) > 100u, c.controls.visible);
    }
}

TEST(HubStripRenderer, PhoneStripDrawsTheControls) {
    HubStripRenderer r;
    r.phoneControls = HubPhoneControls{false, true, true};
    auto f = stripAt(r, pageOf(working()), now, 700, 150);
    ASSERT_TRUE(f.image);
    EXPECT_GT(rgbAt(f.image, 658, 75) & 0xFF, 100u);
    HubStripRenderer plain;
    EXPECT_NE(stripAt(plain, pageOf(working()), now, 700, 150).key, f.key);
}

TEST(HubStripRenderer, Goldens) {
    HubStripRenderer r;
    r.phoneControls = HubPhoneControls{false, true, true};
    test::compareGolden("hub-strip-phone", stripAt(r, pageOf(working()), now, 390, 75).image);
    HubStripRenderer panel;
    panel.legacyHubLayout = true;
    panel.monoText = true;
    test::compareGolden("hub-strip-legacy", stripAt(panel, pageOf(working()), now, 700, 150).image);
    HubStripRenderer focus;
    test::compareGolden("hub-focus-strip",
                        focus.focusFrame(HubSummary::build(working(), 0, ""), nullptr, "", Appearance::standard(), 390,
                                         75, "Fixing tests").image);
}

}  // namespace
}  // namespace vazadar
