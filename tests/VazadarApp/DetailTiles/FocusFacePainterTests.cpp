#include "Vazadar/VazadarApp/DetailTiles/FocusFacePainter.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "Vazadar/VazadarApp/DetailTiles/FocusTileRenderer.hpp"

namespace vazadar {
namespace {

FocusContent::Face face(PadFocus::Role role, bool enabled = true) {
    FocusContent::Face f;
    f.role = role;
    f.label = "Allow";
    f.detail = "hold";
    f.enabled = enabled;
    f.tone = SessionActivity::waitingPermission;
    return f;
}

// The corner pixel (no text there) as R, G, B.
std::array<int, 3> corner(const TileImage& image) {
    const unsigned char* p = tilePixel(image, 1, 1);
    return {p[2], p[1], p[0]};
}

TEST(FocusFacePainter, NoImageForAnEmptySize) {
    FocusTileRenderer renderer;
    FocusFacePainter painter(renderer);
    for (auto role : {PadFocus::Role::allow, PadFocus::Role::option, PadFocus::Role::send}) {
        EXPECT_FALSE(painter.renderFace(face(role), AgentKind::claudeCode, 0, 100));
        EXPECT_FALSE(painter.renderFace(face(role), AgentKind::claudeCode, 100, 0));
    }
}

TEST(FocusFacePainter, TintFollowsRoleAndState) {
    FocusTileRenderer renderer;
    FocusFacePainter painter(renderer);
    const auto bg = renderer.palettes().orbPalette(AgentKind::claudeCode);
    const uint32_t tone = bg.accent.at(SessionActivity::waitingPermission);
    struct Case {
        PadFocus::Role role;
        bool enabled;
        double alpha;
    };
    const Case cases[] = {{PadFocus::Role::allow, true, 0.22}, {PadFocus::Role::allow, false, 0.08},
                          {PadFocus::Role::deny, true, 0.07},  {PadFocus::Role::deny, false, 0.03},
                          {PadFocus::Role::send, true, 0.22}};
    for (const auto& c : cases) {
        auto image = painter.renderFace(face(c.role, c.enabled), AgentKind::claudeCode, 300, 200);
        ASSERT_TRUE(image);
        const auto px = corner(image);
        const double expectRed = ((bg.bg >> 16) & 0xFF) * (1 - c.alpha) + ((tone >> 16) & 0xFF) * c.alpha;
        EXPECT_NEAR(px[0], expectRed, 1.5) << int(c.role) << c.enabled;
    }
}

TEST(FocusFacePainter, SendKeyWithoutAStateIsAGenericFace) {
    FocusTileRenderer renderer;
    FocusFacePainter painter(renderer);
    const auto palette = renderer.palettes().orbPalette(AgentKind::claudeCode);
    auto viaDispatch = painter.renderFace(face(PadFocus::Role::send), AgentKind::claudeCode, 240, 160);
    auto generic = painter.renderGenericFace(face(PadFocus::Role::send), palette, 240, 160);
    ASSERT_TRUE(viaDispatch && generic);
    const int bytes = cairo_image_surface_get_stride(generic.get()) * 160;
    EXPECT_EQ(0, std::memcmp(cairo_image_surface_get_data(viaDispatch.get()), cairo_image_surface_get_data(generic.get()),
                             size_t(bytes)));
}

TEST(FocusFacePainter, SendIconAndTitleSizes) {
    const auto small = FocusFacePainter::sendIconMetrics(100, 40);
    EXPECT_EQ(small.radius, 12);  // min(12, 12) → 12
    EXPECT_EQ(small.ring, 2);
    const auto large = FocusFacePainter::sendIconMetrics(1000, 400);
    EXPECT_EQ(large.radius, 52);
    EXPECT_EQ(large.ring, 9);
    EXPECT_EQ(large.cyFromTop, 200);
    struct Case {
        double height, radius, expected;
    };
    const Case cases[] = {{100, 20, 26}, {100, 40, 30}, {30, 5, 12}, {200, 20, 26}, {200, 52, 44}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FocusFacePainter::sendTitleSize(c.height, c.radius), c.expected) << c.height << " " << c.radius;
}

TEST(FocusFacePainter, EverySendModeAndOptionStateDraws) {
    FocusTileRenderer renderer;
    FocusFacePainter painter(renderer);
    const auto palette = renderer.palettes().orbPalette(AgentKind::codex);
    for (auto mode : {QuestionSendMode::send, QuestionSendMode::next, QuestionSendMode::sent,
                      QuestionSendMode::answered, QuestionSendMode::closed, QuestionSendMode::notSent,
                      QuestionSendMode::answerOnMac, QuestionSendMode::hidden}) {
        auto image = painter.renderSendFace(QuestionSendState(mode, 0.5, true, "2 of 3 answered"), palette, 400, 180);
        ASSERT_TRUE(image) << int(mode);
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), 400);
    }
    auto option = face(PadFocus::Role::option);
    option.number = 3;
    option.detail = std::string(400, 'x') + " words " + std::string(200, 'y');
    for (bool picked : {false, true})
        for (bool multi : {false, true})
            for (bool readOnly : {false, true}) {
                option.picked = picked;
                option.multi = multi;
                option.readOnly = readOnly;
                auto image = painter.renderOptionFace(option, palette, 380, 120);
                ASSERT_TRUE(image);
                EXPECT_EQ(cairo_image_surface_get_height(image.get()), 120);
            }
}

}  // namespace
}  // namespace vazadar
