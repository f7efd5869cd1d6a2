#include <algorithm>
#include <cmath>
#include <numbers>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

namespace {

constexpr uint32_t allowGreen = SplitPalette::allowColour;
constexpr uint32_t nearBlack = 0x0B0908;
constexpr uint32_t quietGrey = 0x9C8F80;

void setColour(cairo_t* cr, uint32_t hex, double alpha = 1) {
    RGBAColor c = RGBAColor::fromRGB(hex, alpha);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// The card gradient inside the rounded rectangle, which stays the clip.
void fillCard(cairo_t* cr, const SplitPalette& P, double W, double H, double radius) {
    addRoundedRectPath(cr, RectF{0, 0, W, H}, radius);
    cairo_clip(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, H, 0, 0);
    RGBAColor bottom = RGBAColor::fromRGB(P.cardBottom), top = RGBAColor::fromRGB(P.cardTop);
    cairo_pattern_add_color_stop_rgb(g, 0, bottom.red, bottom.green, bottom.blue);
    cairo_pattern_add_color_stop_rgb(g, 1, top.red, top.green, top.blue);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

void strokeInset(cairo_t* cr, double W, double H, double radius, double s, RGBAColor colour) {
    const double lw = std::max(s, 1.0);
    addRoundedRectPath(cr, RectF{lw / 2, lw / 2, W - lw, H - lw}, radius);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

void fillRounded(cairo_t* cr, const RectF& r, double radius, RGBAColor colour) {
    addRoundedRectPath(cr, r, radius);
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_fill(cr);
}

void strokePath(cairo_t* cr, const std::vector<PointF>& points, RGBAColor colour, double width) {
    cairo_new_path(cr);
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) cairo_move_to(cr, points[i].x, points[i].y);
        else cairo_line_to(cr, points[i].x, points[i].y);
    }
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

TextLineRef lineOf(const std::string& text, const FontRef& font, RGBAColor colour) {
    return TextLines::line(text, font, colour, false);
}

// Draws with the line's top at `top` (y down).
void drawAt(cairo_t* cr, const TextLineRef& line, double x, double top) { line->draw(cr, x, top + line->ascent()); }

double heightOf(const TextLineRef& line) { return line->ascent() + line->descent(); }

// The check of the option marks, anchored at (ax, ay) with y down.
void drawCheck(cairo_t* cr, double ax, double ay, double u, RGBAColor colour) {
    strokePath(cr, {{ax - 6.8 * u, ay + 0.7 * u}, {ax - 3.7 * u, ay + 5.3 * u}, {ax + 2.7 * u, ay - 4.7 * u}}, colour,
               2.1 * u);
}

}  // namespace

TileImage SplitFocusRenderer::target(const SplitTargetContent& content, const std::optional<AgentKind>& agent,
                                     int64_t width, int64_t height, double scale) {
    const SplitPalette P = palette(agent);
    TileImage image = makeCanvas(width, height, P.ground);
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image.get());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    if (content.kind == SplitTargetContent::Kind::option) renderOptionTarget(content, P, cr, W, H, scale);
    else renderActionTarget(content, P, cr, W, H, scale);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

void SplitFocusRenderer::renderActionTarget(const SplitTargetContent& c, const SplitPalette& P, cairo_t* cr, double W,
                                            double H, double s) const {
    using Kind = SplitTargetContent::Kind;
    const bool narrow = W < 160 * s && c.kind == Kind::send;
    const bool active = c.enabled || c.picked;
    const bool green = c.kind == Kind::allow || c.kind == Kind::send;
    const uint32_t markHex = green ? allowGreen : P.deny;
    fillCard(cr, P, W, H, 14 * s);
    {
        Canvas canvas(cr);
        if (green) {
            const bool lit = c.chosen || c.dimmed || active;
            canvas.save();
            canvas.setShadow(16 * s, RGBAColor::fromRGB(allowGreen, lit ? 0.28 : 0));
            canvas.fillRoundedRect(RectF{0, 0, W, H}, 14 * s, RGBAColor::fromRGB(allowGreen, lit ? 0.16 : 0.03));
            canvas.restore();
            strokeInset(cr, W, H, 14 * s, s, RGBAColor::fromRGB(allowGreen, lit ? 0.55 : 0.18));
        } else {
            strokeInset(cr, W, H, 14 * s, s, RGBAColor::fromRGB(P.deny, 0.4));
        }
    }
    if (c.dimmed) fillRounded(cr, RectF{0, 0, W, H}, 14 * s, RGBAColor::fromRGB(P.ground, 0.6));
    RGBAColor labelInk, detailInk, mark;
    double J = 1, h = 1;
    if (c.dimmed) {
        labelInk = RGBAColor::fromRGB(P.ink, 0.35);
        detailInk = RGBAColor::fromRGB(P.dim, 0.35);
        mark = RGBAColor::fromRGB(markHex, 0.35);
        J = h = 0.35;
    } else if (active || c.chosen) {
        labelInk = RGBAColor::fromRGB(P.ink);
        detailInk = RGBAColor::fromRGB(P.dim);
        mark = RGBAColor::fromRGB(markHex);
    } else {
        labelInk = detailInk = RGBAColor::fromRGB(quietGrey);
        mark = RGBAColor::fromRGB(markHex, green ? 0.45 : 0.5);
        h = 0.45;
    }
    // Mark and text layout.
    double r = 20 * s, cx = 40 * s, cy = H / 2, y0 = 0;
    TextLineRef label, count, detail;
    if (narrow) {
        r = 15 * s;
        label = lineOf(c.label, font(false, 19 * s, 700), labelInk);
        if (label->width() > std::max(W - 8 * s, 1.0)) label = label->truncated(W - 8 * s);
        double stack = 7 * s + 2 * r + heightOf(label);
        if (!c.countLine.empty()) {
            count = lineOf(c.countLine, font(false, 9.5 * s, 650), labelInk);
            if (count->width() > W - 8 * s) count = count->truncated(W - 8 * s);
            stack += 3 * s + heightOf(count);
        }
        if (!c.detail.empty()) {
            detail = lineOf(c.detail, font(false, 9 * s, 450), detailInk);
            if (detail->width() > W - 8 * s) detail = detail->truncated(W - 8 * s);
            stack += 3 * s + heightOf(detail);
        }
        y0 = std::max((H - stack) / 2, 0.0);
        cx = W / 2;
        cy = y0 + r;
    }
    // Mark circle.
    if (c.chosen) {
        Canvas canvas(cr);
        canvas.save();
        canvas.setShadow(6 * s, RGBAColor::fromRGB(markHex, 0.6));
        canvas.fillEllipse(RectF{cx - r, cy - r, 2 * r, 2 * r}, RGBAColor::fromRGB(markHex));
        canvas.restore();
    } else {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
        setColour(cr, markHex, (green ? 0.28 : 0.3) * h);
        cairo_set_line_width(cr, green ? 2 * s : 1.4 * s);
        cairo_stroke(cr);
    }
    const RGBAColor glyph = c.chosen ? RGBAColor::fromRGB(nearBlack) : mark;
    if (green && c.progress > 0 && !c.chosen) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, -std::numbers::pi / 2,
                  -std::numbers::pi / 2 + 2 * std::numbers::pi * std::min(c.progress, 1.0));
        cairo_set_source_rgba(cr, mark.red, mark.green, mark.blue, mark.alpha);
        cairo_set_line_width(cr, 3 * s);
        cairo_stroke(cr);
    }
    if (green) {
        const double z = 0.52 * 2 * r, x = cx - z / 2, y = cy + z / 2;  // the box's lower-left corner, y down
        strokePath(cr, {{x + 0.2 * z, y - 0.48 * z}, {x + 0.42 * z, y - 0.26 * z}, {x + 0.82 * z, y - 0.76 * z}},
                   glyph, c.chosen ? 5 * s : 2.2 * s);
    } else {
        // The cross keeps its size at every scale.
        const double d = r / (3 * s);
        strokePath(cr, {{cx - d, cy - d}, {cx + d, cy + d}}, glyph, c.chosen ? 5 * s : 2.3 * s);
        strokePath(cr, {{cx + d, cy - d}, {cx - d, cy + d}}, glyph, c.chosen ? 5 * s : 2.3 * s);
    }
    // Texts.
    if (narrow) {
        double top = y0 + 2 * r + 7 * s;
        for (const TextLineRef& line : {label, count, detail}) {
            if (!line) continue;
            drawAt(cr, line, (W - line->width()) / 2, top);
            top += heightOf(line) + 3 * s;
        }
    } else {
        const double Wt = std::max(W - 74 * s - 16 * s, 10.0);
        label = lineOf(c.label, font(false, 25 * s, 700), labelInk);
        if (label->width() > Wt) label = label->truncated(Wt);
        double block = heightOf(label);
        if (!c.detail.empty()) {
            detail = lineOf(c.detail, font(false, 10.5 * s, 450), detailInk);
            if (detail->width() > Wt) detail = detail->truncated(Wt);
            block += 5 * s + heightOf(detail);
        }
        const double top = (H - block) / 2;
        drawAt(cr, label, 74 * s, top);
        if (detail) drawAt(cr, detail, 74 * s, top + heightOf(label) + 5 * s);
    }
    // Key badge in the top-right corner.
    if (!c.keyLabel.empty()) {
        const double e = narrow ? 8 * s : 9 * s, k = narrow ? 17 * s : 19 * s, lw = std::max(s, 1.0);
        const RectF box{W - e - k, e, k, k};
        addRoundedRectPath(cr, RectF{box.x + lw / 2, box.y + lw / 2, k - lw, k - lw}, 5.5 * s);
        const RGBAColor edge = green ? RGBAColor::fromRGB(allowGreen, 0.5 * h) : mark.withAlpha(0.5 * h);
        cairo_set_source_rgba(cr, edge.red, edge.green, edge.blue, edge.alpha);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        TextLineRef key = lineOf(c.keyLabel, font(true, narrow ? 9 * s : 10 * s, 500),
                                 green ? RGBAColor::fromRGB(allowGreen, 0.72 * h) : RGBAColor::fromRGB(P.dim, J));
        drawAt(cr, key, box.midX() - key->width() / 2, box.midY() - heightOf(key) / 2);
    }
    if (green) {
        cairo_reset_clip(cr);
        setColour(cr, allowGreen, 0.16 * h);
        cairo_rectangle(cr, 0, H - 4 * s, W, 4 * s);
        cairo_fill(cr);
        if (c.progress > 0) {
            setColour(cr, allowGreen, 0.85 * h);
            cairo_rectangle(cr, 0, H - 4 * s, std::round(std::min(c.progress, 1.0) * W), 4 * s);
            cairo_fill(cr);
        }
    }
}

void SplitFocusRenderer::renderOptionTarget(const SplitTargetContent& c, const SplitPalette& P, cairo_t* cr, double W,
                                            double H, double s) const {
    cairo_save(cr);
    fillCard(cr, P, W, H, 12 * s);
    uint32_t outline = P.hair;
    if (c.picked) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, H, 0, 0);
        RGBAColor bottom = RGBAColor::fromRGB(P.picked), top = RGBAColor::fromRGB(SplitPalette::mix(P.picked, 0xFFFFFF, 0.14));
        cairo_pattern_add_color_stop_rgb(g, 0, bottom.red, bottom.green, bottom.blue);
        cairo_pattern_add_color_stop_rgb(g, 1, top.red, top.green, top.blue);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        outline = SplitPalette::mix(P.picked, 0xFFFFFF, 0.3);
    }
    cairo_restore(cr);
    strokeInset(cr, W, H, 12 * s, s, RGBAColor::fromRGB(outline));
    if (c.dimmed) fillRounded(cr, RectF{0, 0, W, H}, 12 * s, RGBAColor::fromRGB(P.ground, 0.6));
    const double A = c.dimmed ? 0.35 : 1;
    const RGBAColor labelInk = RGBAColor::fromRGB(c.picked ? P.onFill : c.readOnly ? P.dim : P.ink);
    const RGBAColor badgeFill = c.picked ? RGBAColor::fromRGB(P.onFill, 0.18 * A) : RGBAColor::fromRGB(P.cardTop, A);
    const RGBAColor badgeEdge = c.picked ? RGBAColor::fromRGB(P.onFill, 0.32 * A) : RGBAColor::fromRGB(P.dim, 0.55 * A);
    const RGBAColor numberInk = c.picked ? RGBAColor::fromRGB(P.onFill, A) : RGBAColor::fromRGB(P.dim, A);
    auto badge = [&](const RectF& box, double numberSize) {
        if (c.multi) addRoundedRectPath(cr, box, 7 * s);
        else cairo_arc(cr, box.midX(), box.midY(), box.width / 2, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, badgeFill.red, badgeFill.green, badgeFill.blue, badgeFill.alpha);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, badgeEdge.red, badgeEdge.green, badgeEdge.blue, badgeEdge.alpha);
        cairo_set_line_width(cr, std::max(s, 1.0));
        cairo_stroke(cr);
        TextLineRef number = lineOf(std::to_string(c.number), font(false, numberSize, 700), numberInk);
        drawAt(cr, number, box.midX() - number->width() / 2, box.midY() - heightOf(number) / 2);
    };
    auto emptyBox = [&](const RectF& box) {
        addRoundedRectPath(cr, box, 3.5 * s);
        setColour(cr, P.dim, A);
        cairo_set_line_width(cr, 1.5 * s);
        cairo_stroke(cr);
    };
    const bool checked = c.picked && !c.readOnly;
    const bool boxed = !c.picked && c.multi && !c.readOnly;
    if (c.grid) {
        const bool small = H < 64 * s;
        const double b = (small ? 16 : 18) * s, e = (small ? 10 : 11) * s, g = (small ? 6 : 8) * s;
        badge(RectF{e, g, b, b}, (small ? 8.5 : 9.5) * s);
        if (checked) {
            drawCheck(cr, W - (small ? 15 : 17) * s, (small ? 14 : 17) * s, (small ? 0.95 : 1.1) * s,
                      RGBAColor::fromRGB(P.onFill, A));
        } else if (boxed) {
            const double cbox = (small ? 12 : 14) * s;
            emptyBox(RectF{W - e - cbox, g + cbox + 2 * s - 14 * s, 14 * s, 14 * s});
        }
        const auto lines = wrappedLines(c.label, font(false, (small ? 12 : 12.5) * s, 600), 0,
                                        H >= 58 * s ? 2 : 1, std::max(W - 2 * e, 10.0));
        double top = g + b + (small ? 4 : 5) * s;
        for (const TextLineRef& plain : lines) {
            TextLineRef line = lineOf(plain->text(), plain->font(), labelInk);
            if (line->width() > std::max(W - 2 * e, 10.0)) line = line->truncated(std::max(W - 2 * e, 10.0));
            drawAt(cr, line, e, top);
            top += 1.28 * heightOf(line);
        }
    } else {
        badge(RectF{13 * s, (H - 26 * s) / 2, 26 * s, 26 * s}, 11 * s);
        const double Wt = std::max(W - 49 * s - ((c.picked || c.multi) ? 24 * s : 0) - 13 * s, 10.0);
        TextLineRef label = lineOf(c.label, font(false, 15 * s, 600), labelInk);
        if (label->width() > Wt) label = label->truncated(Wt);
        drawAt(cr, label, 49 * s, (H - heightOf(label)) / 2);
        if (checked) drawCheck(cr, W - 18 * s, H / 2, 1.2 * s, RGBAColor::fromRGB(P.onFill, A));
        else if (boxed) emptyBox(RectF{W - 27 * s, H / 2 - 7 * s, 14 * s, 14 * s});
    }
}

}  // namespace vazadar
