// Key text drawn over the key background and compared with PNGs made by this code earlier.
// VAZADAR_UPDATE_GOLDENS=1 rewrites the PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "VazadarRender/Text/FocusTileText.hpp"
#include "VazadarRender/Text/KeyFaceText.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/SessionKeyText.hpp"
#include "tests/support/BuildLocations.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

fs::path goldenPath(const std::string& name) { return vazadar::testing::fixturesDir() / "render" / (name + ".png"); }

// Mean and largest per-channel difference between the surface and the golden image.
void compareWithGolden(const std::string& name, const std::function<void(Canvas&)>& draw) {
    test::KeySurface key(1.0, 118, true);
    draw(key.canvas());
    cairo_surface_flush(key.surface());
    const fs::path path = goldenPath(name);
    const char* update = std::getenv("VAZADAR_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_EQ(cairo_surface_write_to_png(key.surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
        return;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(golden), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(golden), 118);
    ASSERT_EQ(cairo_image_surface_get_height(golden), 118);
    const unsigned char* a = cairo_image_surface_get_data(key.surface());
    const unsigned char* b = cairo_image_surface_get_data(golden);
    const int strideA = cairo_image_surface_get_stride(key.surface());
    const int strideB = cairo_image_surface_get_stride(golden);
    long total = 0, largest = 0, differing = 0;
    for (int y = 0; y < 118; ++y) {
        for (int x = 0; x < 118 * 4; ++x) {
            long d = std::labs(static_cast<long>(a[y * strideA + x]) - static_cast<long>(b[y * strideB + x]));
            total += d;
            largest = std::max(largest, d);
            if (d > 24) ++differing;
        }
    }
    cairo_surface_destroy(golden);
    double mean = static_cast<double>(total) / (118.0 * 118.0 * 4.0);
    EXPECT_LT(mean, 1.0) << name;
    EXPECT_LT(differing, 60) << name << " (largest difference " << largest << ")";
}

PhaseText phase(OrbState state, double t0, std::string line2 = "", std::string line3 = "") {
    PhaseText p;
    p.state = state;
    p.t0 = t0;
    p.line2 = std::move(line2);
    p.line3 = std::move(line3);
    return p;
}

TEST(KeyTextGoldenTest, ThinkingSessionKey) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("session-thinking", [&](Canvas& canvas) {
        SessionKeyTextInput in;
        in.name = "Parser rewrite";
        in.phase = phase(OrbState::thinking, 1000, "", "src/parser.cpp");
        in.now = 1065;
        in.mark = KeyGlyph::Mark::monogram("Cc");
        in.isRemote = true;
        drawSessionKeyText(canvas, in, fonts, PaletteSet::standard());
    });
}

TEST(KeyTextGoldenTest, StreamingSessionKey) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("session-streaming", [&](Canvas& canvas) {
        SessionKeyTextInput in;
        in.name = "Docs pass";
        in.phase = phase(OrbState::streaming, 1000);
        in.phase.stream = "The parser now keeps every token it reads, so errors point at the right column.";
        in.phase.streamT0 = 1000;
        in.now = 1001.25;  // 50 characters typed at 40 per second
        in.isPinned = true;
        drawSessionKeyText(canvas, in, fonts, PaletteSet::standard());
        drawPinnedMark(canvas);
    });
}

TEST(KeyTextGoldenTest, QuestionSessionKey) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("session-question", [&](Canvas& canvas) {
        SessionKeyTextInput in;
        in.name = "Release notes";
        in.phase = phase(OrbState::question, 1000, "Which file?");
        in.phase.questionOptions = 3;
        in.now = 1005;
        drawSessionKeyText(canvas, in, fonts, PaletteSet::standard());
    });
}

TEST(KeyTextGoldenTest, HubKey) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("hub", [&](Canvas& canvas) {
        HubText hub;
        hub.waiting = 2;
        hub.working = 4;
        hub.done = 1;
        hub.firstWaitingName = "Parser rewrite";
        hub.agents = {{AgentKind::claudeCode, 5, 0xD97757}, {AgentKind::codex, 2, 0x7A8CF0}};
        drawHubKeyText(hub, canvas, fonts, PaletteSet::standard());
    });
}

TEST(KeyTextGoldenTest, ApproveAllowTile) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("approve-allow", [&](Canvas& canvas) {
        FocusTileText tile{FocusTileText::ApproveAllow{0.4, std::nullopt, "Bash"}};
        drawApproveWash(canvas, true, false, 118);
        drawFocusTileText(tile, canvas, fonts, PaletteSet::standard(), std::nullopt, 1000, 1);
    });
}

TEST(KeyTextGoldenTest, NoticeKey) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("notice", [&](Canvas& canvas) {
        drawNoticeKeyText("Keypad busy", std::string("Another program holds the keypad. Close it to continue."),
                          0xE8A33C, canvas, fonts);
    });
}

TEST(KeyTextGoldenTest, QuestionOptionAndSendKeys) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("question-option", [&](Canvas& canvas) {
        QuestionOptionTile tile;
        tile.number = 2;
        tile.label = "Keep both files";
        tile.detail = "The new one is saved beside the old one with a suffix.";
        tile.picked = true;
        tile.multi = true;
        drawFocusTileText(FocusTileText{FocusTileText::QuestionOption{tile}}, canvas, fonts, PaletteSet::standard(),
                          std::nullopt, 0, 1);
    });
    compareWithGolden("question-send", [&](Canvas& canvas) {
        QuestionSendState send(QuestionSendMode::send, 0.6, true, "2 answers picked");
        drawApproveWash(canvas, true, false, 118);
        drawFocusTileText(FocusTileText{FocusTileText::QuestionSend{send}}, canvas, fonts, PaletteSet::standard(),
                          std::nullopt, 0, 1);
    });
}

TEST(KeyTextGoldenTest, FocusAgentsAndSummary) {
    const FontSet& fonts = test::shippedFonts();
    compareWithGolden("focus-agents", [&](Canvas& canvas) {
        drawFocusTileText(FocusTileText{FocusTileText::Agents{5}}, canvas, fonts, PaletteSet::standard(), std::nullopt,
                          0.6, 1);
    });
    compareWithGolden("summary", [&](Canvas& canvas) {
        drawSummaryKeyText(SummaryText{"Parser rewrite", 0xD97757, "3 of 5", std::string("Page 1 of 2"), true}, canvas,
                           fonts);
    });
}

}  // namespace
}  // namespace vazadar
