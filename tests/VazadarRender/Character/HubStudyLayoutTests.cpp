#include <gtest/gtest.h>

#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Orb/HubDesignStudy.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"

using namespace vazadar;
using namespace vazadar::test;

namespace {

HubText withAgents(std::vector<int64_t> counts) {
    HubText text;
    uint32_t ink = 0x102030;
    for (int64_t c : counts) text.agents.push_back(HubAgentTotal{AgentKind::claudeCode, c, ink++});
    return text;
}

}  // namespace

TEST(HubStudyLayouts, SpectrumSegmentsSplitTheBarByCount) {
    auto five = HubDesignStudy::spectrumSegments(withAgents({5, 3, 2, 1, 1}));
    ASSERT_EQ(five.size(), 4u);
    const char* labels[] = {"5", "3", "2", "+2"};
    const double weights[] = {5, 3, 2, 2};
    double x = 8;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(five[i].label, labels[i]);
        EXPECT_NEAR(five[i].bar.x, x, 1e-9);
        EXPECT_NEAR(five[i].bar.width, 102 * weights[i] / 12 - 2, 1e-9);
        EXPECT_EQ(five[i].bar.y, 86);
        EXPECT_EQ(five[i].bar.height, 4);
        EXPECT_NEAR(five[i].slotX, 8 + 25.5 * static_cast<double>(i), 1e-9);
        x += 102 * weights[i] / 12;
    }
    EXPECT_EQ(five[3].ink, 0xA39482u);  // the rest in secondary ink
    EXPECT_TRUE(HubDesignStudy::spectrumSegments(withAgents({})).empty());
    auto one = HubDesignStudy::spectrumSegments(withAgents({4}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].bar.width, 100, 1e-9);
    auto withZero = HubDesignStudy::spectrumSegments(withAgents({0, 3}));
    ASSERT_EQ(withZero.size(), 2u);
    EXPECT_NEAR(withZero[0].bar.width, 1, 1e-9);
    auto many = HubDesignStudy::spectrumSegments(withAgents({150, 1, 1, 1, 1}));
    EXPECT_EQ(many[0].label, "99+");
}

TEST(HubStudyLayouts, LayoutsPlaceTheirTextsInTheKeyForm) {
    HubText text = withAgents({2, 1});
    text.waiting = 3;
    text.working = 2;
    text.errors = 1;
    HubDesignStudy study;
    study.targetName = "parser";
    study.destination = "Page 2";
    auto rectsOf = [&](const HubDesignStudy& s) {
        return measureKeyTextRects([&](Canvas& canvas) {
            HubDesignStudy::render(canvas, text, s, shippedFonts(), PaletteSet::standard());
        });
    };
    // Urgency: count, word, name, detail, destination.
    auto urgency = rectsOf(study);
    ASSERT_EQ(urgency.size(), 5u);
    EXPECT_EQ(urgency[4].x, 8);
    // Spectrum: count, word, name, detail, then one label per segment; no destination.
    study.direction = HubDesignStudy::Direction::spectrum;
    auto spectrum = rectsOf(study);
    ASSERT_EQ(spectrum.size(), 6u);
    EXPECT_NEAR(spectrum[4].x, 13, 1e-9);
    EXPECT_NEAR(spectrum[5].x, 8 + 51 + 5, 1e-9);
    // Map: count, word, name, then name and count of the first three places only.
    study.direction = HubDesignStudy::Direction::map;
    for (int i = 0; i < 5; ++i)
        study.places.push_back(HubDesignStudy::Place{"host" + std::to_string(i), i == 1 ? 2 : 0, 1, 0x336699, i == 0});
    auto map = rectsOf(study);
    ASSERT_EQ(map.size(), 3u + 6u);
    EXPECT_NEAR(map[3].x, 13, 1e-9);
    EXPECT_NEAR(map[4].x, 53, 1e-9);
    EXPECT_LE(map[4].width, 57 + 1e-9);
    // Rows at 56 + 19 i; baselines at row top + 12.
    EXPECT_LT(map[7].y, 56 + 38 + 12);
    EXPECT_GT(map[7].y + map[7].height, 56 + 38 + 12 - 1);
}

TEST(HubStudyLayouts, StripFormScalesTheWideLayouts) {
    HubText text = withAgents({2, 1});
    text.agents[1].agent = AgentKind::codex;
    text.waiting = 3;
    text.working = 2;
    HubDesignStudy study;
    study.targetName = "parser";
    study.destination = "Page 2";
    auto rectsAt = [&](const HubDesignStudy& s, int64_t w, int64_t h) {
        return measureKeyTextRects([&](Canvas& canvas) {
            HubDesignStudy::render(canvas, text, s, shippedFonts(), PaletteSet::standard(), w, h);
        });
    };
    // 1400 × 300 is the strip form at scale 2: the name line starts at 24 · 2.
    auto urgency = rectsAt(study, 1400, 300);
    ASSERT_EQ(urgency.size(), 5u);
    EXPECT_NEAR(urgency[0].x, 48, 1e-9);
    EXPECT_NEAR(urgency[3].x, 451 * 2, 1e-9);  // detail right of the divider
    EXPECT_NEAR(urgency[4].x, 451 * 2, 1e-9);
    // An aspect of exactly 2.6 is the strip form; below it the key form.
    EXPECT_NEAR(rectsAt(study, 260, 100)[3].x, 451 * 260.0 / 700, 1e-9);
    EXPECT_NEAR(rectsAt(study, 259, 100)[3].x, 8 * 259.0 / 118, 1e-9);
    // Spectrum strip: labels carry the agent's name, at the slot starts 24 and 24 + 326.
    study.direction = HubDesignStudy::Direction::spectrum;
    auto spectrum = rectsAt(study, 700, 150);
    ASSERT_EQ(spectrum.size(), 7u);
    EXPECT_NEAR(spectrum[5].x, 24, 1e-9);
    EXPECT_NEAR(spectrum[6].x, 24 + 326, 1e-9);
    EXPECT_GT(spectrum[5].width, rectsAt(study, 118, 118)[4].width);
    // Map strip rows 222 apart.
    study.direction = HubDesignStudy::Direction::map;
    study.places = {HubDesignStudy::Place{"a", 1, 0, 0x336699, true}, HubDesignStudy::Place{"b", 0, 2, 0x336699, false}};
    auto map = rectsAt(study, 700, 150);
    ASSERT_EQ(map.size(), 3u + 4u);
    EXPECT_NEAR(map[3].x, 36, 1e-9);
    EXPECT_NEAR(map[5].x, 36 + 222, 1e-9);
}

TEST(HubStudyLayouts, PulseLineFormByAspect) {
    HubText text;
    text.waiting = 1;
    HubDesignStudy study;
    for (auto [w, h, wide] : {std::tuple{700, 150, true}, std::tuple{300, 150, false}}) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        Canvas canvas(cr);
        HubDesignStudy::drawPulseLine(canvas, text, study, PaletteSet::standard(), {0.8f}, w, h);
        cairo_surface_flush(s);
        auto* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        auto alphaAt = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
        if (wide) {
            EXPECT_EQ(alphaAt(30, 131), 191);  // 0.75
            EXPECT_EQ(alphaAt(30, 133), 0);
            EXPECT_EQ(alphaAt(20, 131), 0);
        } else {
            int y = static_cast<int>(112 * 150 / 118.0) + 1;
            EXPECT_GT(alphaAt(150, y), 0);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}
