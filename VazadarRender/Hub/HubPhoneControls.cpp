#include "VazadarRender/Hub/HubPhoneControls.hpp"

#include <cmath>
#include <numbers>
#include <vector>

namespace vazadar {

namespace {

constexpr uint32_t primaryInk = 0xF2E8DC;
constexpr uint32_t secondaryInk = 0xA39482;

PointF centreOf(double boxX, double top) { return {boxX + HubPhoneControls::box / 2, top + HubPhoneControls::box / 2}; }

void drawDisc(Canvas& canvas, PointF c, bool highlighted) {
    const RectF circle{c.x - 28, c.y - 28, 56, 56};
    canvas.fillEllipse(circle, RGBAColor::fromRGB(primaryInk, highlighted ? 0.045 : 0.015));
    canvas.strokeEllipse(circle, RGBAColor::fromRGB(secondaryInk, highlighted ? 0.2 : 0.06), 1);
}

void drawChevron(Canvas& canvas, double boxX, double top, double direction, bool enabled) {
    const PointF c = centreOf(boxX, top);
    drawDisc(canvas, c, enabled);
    const double d = direction;
    canvas.strokePolylines({{{c.x - 5 * d, c.y - 11}, {c.x + 6 * d, c.y}, {c.x - 5 * d, c.y + 11}}},
                           RGBAColor::fromRGB(primaryInk, enabled ? 0.7 : 0.2), 2.2, true, true);
}

void drawGear(Canvas& canvas, double boxX, double top) {
    const PointF c = centreOf(boxX, top);
    drawDisc(canvas, c, true);
    std::vector<PointF> gear;
    for (int k = 0; k < 32; ++k) {
        const double angle = k * std::numbers::pi / 16 - std::numbers::pi / 2;
        const double radius = (k % 4 == 0 || k % 4 == 3) ? 12 : 16;
        gear.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
    }
    gear.push_back(gear.front());
    const RGBAColor ink = RGBAColor::fromRGB(primaryInk, 0.7);
    canvas.strokePolylines({gear}, ink, 1.8, true, true);
    canvas.strokeEllipse(RectF{c.x - 5.5, c.y - 5.5, 11, 11}, ink, 1.8);
}

}  // namespace

void HubPhoneControls::draw(Canvas& canvas, int64_t width, int64_t height) const {
    const double W = static_cast<double>(width);
    const double top = (static_cast<double>(height) - box) / 2;
    canvas.save();
    cairo_set_line_cap(canvas.cr(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(canvas.cr(), CAIRO_LINE_JOIN_ROUND);
    if (visible) {
        drawChevron(canvas, 0, top, -1, canPrevious);
        drawChevron(canvas, W - box, top, 1, canNext);
    }
    drawGear(canvas, W - 2 * box, top);
    canvas.flush();
    canvas.restore();
}

}  // namespace vazadar
