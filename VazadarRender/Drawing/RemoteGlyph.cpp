#include "VazadarRender/Drawing/RemoteGlyph.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar::RemoteGlyph {

void addPath(cairo_t* cr) {
    const double reach = std::sqrt(60.0);
    auto ellipse = [cr](double x, double y, double w, double h) {
        cairo_save(cr);
        cairo_translate(cr, x + w / 2, y + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    };
    ellipse(1.5, 1.5, 17, 17);
    ellipse(6, 1.5, 8, 17);
    cairo_move_to(cr, 10 - reach, 6.5);
    cairo_line_to(cr, 10 + reach, 6.5);
    cairo_move_to(cr, 10 - reach, 13.5);
    cairo_line_to(cr, 10 + reach, 13.5);
}

RectF glyphRect(const RectF& box, const Canvas& canvas) {
    double s = canvas.columnScale();
    if (!(s > 0) || !std::isfinite(s)) s = 1;
    double side = std::round(s * std::min(box.width, box.height) * 18 / 28) / s;
    double right = std::round(s * (box.x + box.width - box.width * 0.825 / 20)) / s;
    double top = std::round(s * (box.y + box.height / 2 - side / 2)) / s;
    return RectF{right - side, top, side, side};
}

void draw(Canvas& canvas, RGBAColor color, const RectF& box) {
    canvas.save();
    RectF r = glyphRect(box, canvas);
    double lw = std::max(r.width * 1.35 / 18.35, 1.0);
    double k = (r.width - lw) / 17;
    if (k > 0) {
        RectF bounds{r.x - lw, r.y - lw, r.width + 2 * lw, r.height + 2 * lw};
        canvas.drawShadowed(bounds, [&](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, r.midX(), r.midY());
            cairo_scale(cr, k, k);
            cairo_translate(cr, -10, -10);
            cairo_new_path(cr);
            addPath(cr);
            cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
            cairo_set_line_width(cr, lw / k);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
            cairo_restore(cr);
        });
    }
    canvas.restore();
}

RectF rect(const std::optional<KeyGlyph::Mark>& beside) {
    if (!beside) return cornerBox;
    RectF anchor = beside->isIcon() ? KeyGlyph::glyphBox
                                    : RectF{84, 96 + KeyGlyph::glyphBadgeOffset(), 30, 20};
    return RectF{anchor.minX() - KeyGlyph::glyphMargin() - 28, anchor.midY() - 14, 28, 28};
}

RectF rect(const RectF& r, const std::optional<RectF>& leftOf, double gap) {
    if (!leftOf) return r;
    return RectF{leftOf->minX() - gap - r.width, leftOf->midY() - r.height / 2, r.width, r.height};
}

}  // namespace vazadar::RemoteGlyph
