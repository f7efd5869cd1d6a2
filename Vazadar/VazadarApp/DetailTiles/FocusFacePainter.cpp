#include "Vazadar/VazadarApp/DetailTiles/FocusFacePainter.hpp"

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarApp/DetailTiles/FocusTileRenderer.hpp"
#include "VazadarRender/RenderEnvironment.hpp"

namespace vazadar {

namespace {

RGBAColor colour(uint32_t hex, double alpha = 1) { return RGBAColor::fromRGB(hex, alpha); }
void setSource(cairo_t* cr, RGBAColor c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

uint32_t accentOr(const OrbPalette& palette, SessionActivity activity) {
    auto found = palette.accent.find(activity);
    return found == palette.accent.end() ? palette.text : found->second;
}

FocusRichLineRef truncatedLine(const std::string& text, const FontRef& font, RGBAColor c, double width) {
    FocusRichText rich;
    rich.append(text, font, c);
    return FocusRichLine::truncated(std::move(rich), width);
}

// A glow like a shadow without offset: the path filled or stroked wider and fainter first.
void glow(cairo_t* cr, RGBAColor c, double blur, bool stroke) {
    cairo_save(cr);
    for (int i = 3; i >= 1; --i) {
        setSource(cr, c.withAlpha(c.alpha / 4));
        if (stroke) {
            cairo_set_line_width(cr, cairo_get_line_width(cr) + blur * i / 3);
            cairo_stroke_preserve(cr);
        } else {
            cairo_set_line_width(cr, blur * i / 3);
            cairo_stroke_preserve(cr);
        }
    }
    cairo_restore(cr);
}

// The check mark through three points given bottom-up, in a face h pixels high.
void checkPath(cairo_t* cr, double h, double x0, double y0, double x1, double y1, double x2, double y2) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, h - y0);
    cairo_line_to(cr, x1, h - y1);
    cairo_line_to(cr, x2, h - y2);
}

}  // namespace

TileImage FocusFacePainter::renderFace(const FocusContent::Face& face, const std::optional<AgentKind>& agent,
                                       int width, int height) {
    if (width < 1 || height < 1) return nullptr;
    const OrbPalette palette = renderer_.palettes().orbPalette(agent);
    if (face.role == PadFocus::Role::option) return renderOptionFace(face, palette, width, height);
    if (face.role == PadFocus::Role::send && face.send) return renderSendFace(*face.send, palette, width, height);
    return renderGenericFace(face, palette, width, height);
}

TileImage FocusFacePainter::renderGenericFace(const FocusContent::Face& face, const OrbPalette& palette, int width,
                                              int height) {
    TileImage image = FocusTileRenderer::makeContext(width, height, palette.bg);
    if (!image) return nullptr;
    const double w = width, h = height;
    const uint32_t tone = accentOr(palette, face.tone);
    const bool strong = face.role == PadFocus::Role::allow || face.role == PadFocus::Role::send;
    const double tint = face.picked ? 0.34 : strong ? (face.enabled ? 0.22 : 0.08) : (face.enabled ? 0.07 : 0.03);
    cairo_t* cr = cairo_create(image.get());
    setSource(cr, colour(tone, tint));
    cairo_paint(cr);
    if (face.progress > 0) {
        setSource(cr, colour(tone, 0.6));
        cairo_rectangle(cr, 0, 0, std::round(face.progress * w), h);
        cairo_fill(cr);
    }
    const double s = std::min(h * 0.34, w / 6.5);
    const double L = s > 44 ? 44 : std::max(s, 14.0);
    const double pad = std::round(L * 0.6);
    const uint32_t labelColour = !face.picked && !face.enabled     ? palette.textDim
                                 : face.role == PadFocus::Role::deny ? tone
                                                                     : palette.text;
    auto label = truncatedLine(face.label, renderer_.font(false, false, L, 620), colour(labelColour), w - 2 * pad);
    FocusRichLineRef detail;
    if (!face.detail.empty())
        detail = truncatedLine(face.detail, renderer_.font(false, false, L * 0.62, 480), colour(palette.textDim),
                               w - 2 * pad);
    const double gap = L * 0.15;
    double block = label->ascent() + label->descent();
    if (detail) block += gap + detail->ascent() + detail->descent();
    const double top = h - (h - block) / 2;
    label->draw(cr, (w - label->width()) / 2, h - (top - label->ascent()));
    if (detail && top - block >= 0)
        detail->draw(cr, (w - detail->width()) / 2,
                     h - (top - label->ascent() - label->descent() - gap - detail->ascent()));
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

std::vector<FocusFacePainter::AnswerRow> FocusFacePainter::wrapAnswerRows(const std::string& text,
                                                                          const FontRef& font, RGBAColor c,
                                                                          double width) {
    FocusRichText rich;
    rich.append(text, font, c);
    std::vector<AnswerRow> rows;
    for (auto& piece : FocusRichLine::wrap(rich, std::max(width, 1.0))) {
        AnswerRow row;
        row.line = FocusRichLine::make(piece);
        row.string = std::move(piece);
        row.ascent = row.line->ascent();
        row.descent = row.line->descent();
        rows.push_back(std::move(row));
    }
    return rows;
}

TileImage FocusFacePainter::renderOptionFace(const FocusContent::Face& face, const OrbPalette& palette, int width,
                                             int height) {
    if (width < 1 || height < 1) return nullptr;
    TileImage image = FocusTileRenderer::makeContext(width, height, palette.bg);
    if (!image) return nullptr;
    const double w = width, h = height;
    const uint32_t Q = accentOr(palette, SessionActivity::waitingQuestion);
    const double A = face.dimmed ? 0.35 : 1;
    const double s = std::min(w * 0.2, h * 0.56);
    const double C = s > 72 ? 72 : std::round(std::max(s, 14.0));
    const double y0 = std::round((h - C) / 2);
    const double x0 = std::min(C * 0.6, std::max(y0, 6.0));
    const double U = C / 28;
    const double badgeX = x0, badgeTop = (h - C) / 2;
    const double cx = badgeX + C / 2, cyTop = badgeTop + C / 2;

    cairo_t* cr = cairo_create(image.get());
    if (face.picked) {
        setSource(cr, colour(Q, 0.1));
        cairo_paint(cr);
    }
    auto shape = [&] {
        cairo_new_path(cr);
        if (face.multi) {
            const double r = 7 * U;
            cairo_new_sub_path(cr);
            cairo_arc(cr, badgeX + C - r, badgeTop + r, r, -M_PI / 2, 0);
            cairo_arc(cr, badgeX + C - r, badgeTop + C - r, r, 0, M_PI / 2);
            cairo_arc(cr, badgeX + r, badgeTop + C - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, badgeX + r, badgeTop + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        } else {
            cairo_arc(cr, cx, cyTop, C / 2, 0, 2 * M_PI);
        }
    };
    const std::string number = std::to_string(face.number);
    FocusRichLineRef numberLine;
    if (face.readOnly) {
        numberLine = truncatedLine(number, renderer_.font(false, false, 22 * U, 700), colour(palette.textDim, A), 1e6);
    } else if (face.picked) {
        shape();
        glow(cr, colour(Q, A * 0.6), 6 * U, false);
        setSource(cr, colour(Q, A));
        cairo_fill(cr);
        numberLine = truncatedLine(number, renderer_.font(false, false, 17 * U, 700), colour(nearBlack, A), 1e6);
    } else {
        shape();
        cairo_set_line_width(cr, 2 * U);
        setSource(cr, colour(palette.textDim, A * 0.9));
        cairo_stroke(cr);
        numberLine = truncatedLine(number, renderer_.font(false, false, 17 * U, 700), colour(palette.text, A), 1e6);
    }
    // Baseline bottom-up = centre - (ascent - descent) / 2; top-down it is centre + the same.
    numberLine->draw(cr, cx - numberLine->width() / 2, cyTop + (numberLine->ascent() - numberLine->descent()) / 2);
    if (face.picked && !face.readOnly) {
        const double V = 1.4 * U;
        const double X0 = w - x0 - 15 * V, Y0 = h / 2 - V / 2;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 3 * V);
        checkPath(cr, h, X0, Y0, X0 + 5 * V, Y0 - 5 * V, X0 + 15 * V, Y0 + 6 * V);
        glow(cr, colour(Q, A * 0.7), 4 * V, true);
        setSource(cr, colour(Q, A));
        cairo_stroke(cr);
    }

    const double tx = badgeX + C + std::max(C * 0.45, 8.0);
    const double Wt = std::max(w - tx - x0 - (21 * U + x0), 1.0);
    const double L = w * 0.0475 > 40 ? 40 : std::round(std::max(w * 0.0475, 14.0));
    const double gap = L * 0.35;
    const double m = std::max(std::round(gap), 6.0);
    const double room = h - 2 * m;
    auto labelRows = wrapAnswerRows(face.label, renderer_.font(false, false, L, 600), colour(palette.text, A), Wt);
    const std::string detailText = collapseWhitespace(face.detail);
    double D = std::round(L * 0.8);
    auto wrapDetail = [&] {
        return detailText.empty() ? std::vector<AnswerRow>{}
                                  : wrapAnswerRows(detailText, renderer_.font(false, false, D, 400),
                                                   colour(palette.textDim, A), Wt);
    };
    auto detailRows = wrapDetail();
    auto rowsHeight = [](const std::vector<AnswerRow>& rows) {
        double total = 0;
        for (const auto& r : rows) total += (r.ascent + r.descent) * 1.2;
        return total;
    };
    auto detailHeight = [&] { return detailRows.empty() ? 0.0 : gap + rowsHeight(detailRows); };
    const double labelHeight = rowsHeight(labelRows);
    while (labelHeight + detailHeight() > room && D > 22) {
        D = std::max(std::round(D - 1), 22.0);
        detailRows = wrapDetail();
    }
    const size_t wrapped = detailRows.size();
    while (detailRows.size() > 1 && labelHeight + detailHeight() > room) detailRows.pop_back();
    if (labelHeight + detailHeight() > room) detailRows.clear();
    if (!detailRows.empty() && detailRows.size() < wrapped) {
        AnswerRow& lastRow = detailRows.back();
        lastRow.string = lastRow.string.withEllipsis(false);
        lastRow.line = FocusRichLine::truncated(lastRow.string, Wt);
    }
    double T0 = std::max((h - (labelHeight + detailHeight())) / 2, 0.0);
    for (const auto& row : labelRows) {
        row.line->draw(cr, tx, T0 + row.ascent);
        T0 += (row.ascent + row.descent) * 1.2;
    }
    if (!detailRows.empty()) T0 += gap;
    for (const auto& row : detailRows) {
        row.line->draw(cr, tx, T0 + row.ascent);
        T0 += (row.ascent + row.descent) * 1.2;
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

FocusFacePainter::IconMetrics FocusFacePainter::sendIconMetrics(int width, int height) {
    const double c = std::min(width * 0.12, height * 0.3);
    const double R = c > 52 ? 52 : std::round(std::max(c, 8.0));
    const double ring = std::max(std::round(R / 6), 2.0);
    return {std::round(R + std::max(R * 0.5, height * 0.18) + ring), std::round(height * 0.5), R, ring};
}

double FocusFacePainter::sendTitleSize(double h, double R) {
    const double v = h * 0.3, r = R * 1.3;
    if (v <= 44) return std::max(std::min(r, v), 12.0);
    if (r < 44) return std::max(r, 12.0);
    return 44;
}

TileImage FocusFacePainter::renderSendFace(const QuestionSendState& send, const OrbPalette& palette, int width,
                                           int height) {
    if (width < 1 || height < 1) return nullptr;
    TileImage image = FocusTileRenderer::makeContext(width, height, palette.bg);
    if (!image) return nullptr;
    const double w = width, h = height;
    const IconMetrics metrics = sendIconMetrics(width, height);
    const double R = metrics.radius, ring = metrics.ring, cx = metrics.cx, cy = metrics.cyFromTop;
    const double m = R / 24;

    enum class Icon { none, hold, chevron, disc };
    Icon icon = Icon::none;
    std::optional<std::string> title, hint, bottom;
    double A = 1;
    switch (send.mode) {
        case QuestionSendMode::send:
            icon = Icon::hold, title = "Send", hint = "hold", bottom = send.bottomLine, A = send.enabled ? 1 : 0.35;
            break;
        case QuestionSendMode::next:
            icon = Icon::chevron, title = "Next", hint = "tap", bottom = send.bottomLine, A = send.enabled ? 1 : 0.35;
            break;
        case QuestionSendMode::sent: icon = Icon::disc, title = "Sent"; break;
        case QuestionSendMode::answered: title = "Answered", bottom = "on computer"; break;
        case QuestionSendMode::closed: title = "Closed", bottom = "Answer on computer"; break;
        case QuestionSendMode::notSent: title = "Not sent", bottom = "Answer on computer"; break;
        case QuestionSendMode::answerOnMac: title = "Answer on computer", hint = "tap"; break;
        case QuestionSendMode::hidden: bottom = send.bottomLine; break;
    }
    if (bottom && bottom->empty()) bottom.reset();

    cairo_t* cr = cairo_create(image.get());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Icon points are given bottom-up around the centre; cyUp is the centre bottom-up.
    const double cyUp = h - cy;
    auto check = [&] { checkPath(cr, h, cx - 10 * m, cyUp - m, cx - 3 * m, cyUp - 8 * m, cx + 11 * m, cyUp + 7 * m); };
    cairo_save(cr);
    if (icon == Icon::hold || icon == Icon::chevron) {
        const uint32_t ink = icon == Icon::hold ? sendGreen : palette.text;
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
        cairo_set_line_width(cr, 2 * m);
        setSource(cr, colour(ink, A * 0.3));
        cairo_stroke(cr);
        if (icon == Icon::hold) {
            if (send.enabled && send.holdProgress > 0) {
                cairo_new_path(cr);
                cairo_arc(cr, cx, cy, R, -M_PI / 2, -M_PI / 2 + send.holdProgress * 2 * M_PI);
                cairo_set_line_width(cr, ring);
                setSource(cr, colour(sendGreen));
                cairo_stroke(cr);
            }
            check();
        } else {
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 5 * m, h - (cyUp + 10 * m));
            cairo_line_to(cr, cx + 5 * m, h - cyUp);
            cairo_line_to(cr, cx - 5 * m, h - (cyUp - 10 * m));
        }
        cairo_set_line_width(cr, 4 * m);
        glow(cr, colour(ink, A * (icon == Icon::hold ? 0.7 : 0.5)), 4 * m, true);
        setSource(cr, colour(ink, A));
        cairo_stroke(cr);
    } else if (icon == Icon::disc) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, R + ring / 2, 0, 2 * M_PI);
        glow(cr, colour(sendGreen, 0.6), 6 * m, false);
        setSource(cr, colour(sendGreen));
        cairo_fill(cr);
        check();
        cairo_set_line_width(cr, 5 * m);
        setSource(cr, colour(nearBlack));
        cairo_stroke(cr);
    }
    cairo_restore(cr);

    const double left = icon != Icon::none ? ring + cx + R + std::max(R * 0.7, 8.0) : std::max(h * 0.18, 8.0);
    const double right = std::max(h * 0.18, 8.0);
    const double G = std::max(w - left - right, 1.0);
    const double C = std::round(sendTitleSize(h, R));
    FocusRichLineRef hintLine, titleLine, bottomLine;
    if (hint && title)
        hintLine = truncatedLine(*hint, renderer_.font(true, false, std::round(C * 0.62), 500),
                                 colour(palette.textDim, A), 1e6);
    if (title)
        titleLine = truncatedLine(*title, renderer_.font(false, false, C, 600), colour(palette.text, A),
                                  hintLine ? G - (C * 0.5 + hintLine->width()) : G);
    if (bottom)
        bottomLine = truncatedLine(*bottom, renderer_.font(true, false, std::round(C * 0.55), 400),
                                   colour(palette.textDim, A), G);
    const double gap = C * 0.25;
    double block = 0;
    if (titleLine) block += titleLine->ascent() + titleLine->descent();
    if (bottomLine) block += bottomLine->ascent() + bottomLine->descent();
    if (titleLine && bottomLine) block += gap;
    const double top = h - (h - block) / 2;
    if (titleLine) {
        const double baseline = top - titleLine->ascent();
        titleLine->draw(cr, left, h - baseline);
        if (hintLine) hintLine->draw(cr, w - right - hintLine->width(), h - baseline);
        if (bottomLine)
            bottomLine->draw(cr, left, h - (baseline - titleLine->descent() - gap - bottomLine->ascent()));
    } else if (bottomLine) {
        bottomLine->draw(cr, left, h - (top - bottomLine->ascent()));
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

}  // namespace vazadar
