#include "VazadarRender/Tiles/TileTextLayout.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarRender/Drawing/RemoteGlyph.hpp"
#include "VazadarRender/Orb/OrbState.hpp"
#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"

namespace vazadar {

namespace {

constexpr std::string_view dot = " \xC2\xB7 ";

std::string joinNonEmpty(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    return std::string(a) + std::string(dot) + std::string(b);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string trimmedEnd(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && isSpace(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

TextLineRef makeLine(std::string_view text, const FontRef& font, RGBAColor color) {
    return TextLine::make(text, font, color);
}

// Where a line of text from `start` should end for `width`: after the last white space run
// that fits, else after as many characters as fit (at least one); a line feed always ends a
// line. Returns the line's end and where the next line starts.
std::pair<size_t, size_t> suggestBreak(std::string_view text, size_t start, const FontRef& font, double width) {
    size_t paragraphEnd = text.find('\n', start);
    if (paragraphEnd == std::string_view::npos) paragraphEnd = text.size();
    std::string_view segment = text.substr(start, paragraphEnd - start);
    TextLineRef line = makeLine(segment, font, RGBAColor{});
    if (line->width() <= width) return {paragraphEnd, paragraphEnd < text.size() ? paragraphEnd + 1 : paragraphEnd};
    std::vector<size_t> boundaries;
    for (size_t i = 1; i <= segment.size(); ++i) {
        if (i == segment.size() || (static_cast<unsigned char>(segment[i]) & 0xC0) != 0x80) boundaries.push_back(i);
    }
    // Widths grow with the prefix: the last boundary that fits, by bisection.
    size_t lo = 0, hi = boundaries.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (line->prefixWidth(boundaries[mid]) <= width) lo = mid + 1;
        else hi = mid;
    }
    size_t charFit = lo == 0 ? boundaries.front() : boundaries[lo - 1];
    size_t best = 0;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (!isSpace(segment[i]) || i == 0 || isSpace(segment[i - 1])) continue;
        if (line->prefixWidth(i) > width) break;
        size_t after = i;
        while (after < segment.size() && isSpace(segment[after])) ++after;
        best = after;
    }
    size_t end = best > 0 ? best : charFit;
    return {start + end, start + end};
}

std::string replaceLineFeeds(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += dot;
        else out += c;
    }
    return out;
}

RectF grown(const RectF& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

RectF united(const RectF& a, const RectF& b) {
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

RectF lineRect(const TextLineRef& line, PointF at) {
    return {at.x, at.y - line->ascent(), line->width(), line->ascent() + line->descent()};
}

TileTextLayout::TextOp lineOp(TextLineRef line, PointF at) {
    TileTextLayout::TextOp op;
    op.kind = TileTextLayout::TextOp::Kind::line;
    op.line = std::move(line);
    op.point = at;
    return op;
}

}  // namespace

TextLineRef TileTextLayout::truncatedLine(const TextLineRef& line, double width) {
    double limit = std::max(width, 1.0);
    if (line->width() > limit) return line->truncated(limit);
    return line;
}

TileTextLayout::TextStyle TileTextLayout::textStyle(const DetailTileText& text, int width, int height,
                                                            Look look) {
    const bool wide = !text.focusHeader && DetailTileRenderer::isWide(width, height);
    const OrbPalette& p = renderer_.orbPalette(text.agent);
    TextStyle st;
    st.W = width;
    st.H = height;
    st.look = look;
    auto accent = p.accent.find(text.activity);
    st.accent = RGBAColor::fromRGB(accent != p.accent.end() ? accent->second : p.text);
    st.textColor = RGBAColor::fromRGB(p.text);
    st.dim = RGBAColor::fromRGB(p.textDim);
    const double W = width, H = height;
    if (look == Look::keypad) {
        double s = wide ? H / 80 : std::min(W, H) / 118;
        st.m = Metrics{std::round(9 * s), 15 * s, 14.5 * s, 12 * s, wide ? 1.04 : 1.0, wide ? 2 : 3};
        st.blur = 3.5 * s;
        st.name = renderer_.font(true, 15 * s, 600);
        st.state = renderer_.font(true, 14.5 * s, 600);
        st.body = renderer_.font(true, 12 * s, 400);
        st.timer = renderer_.font(true, 13 * s, 500);
        st.halo = RGBAColor{0.02, 0.015, 0.01, 0.85};
        st.timerColor = st.dim;
        OrbState os = orbState(text.activity);
        st.nameColor = RGBAColor::fromRGB(os == OrbState::offline ? p.textDim : p.text, isWaiting(os) ? 0.9 : 1.0);
        bool dimBody = os == OrbState::idle || os == OrbState::thinking || os == OrbState::permission ||
                       os == OrbState::question || os == OrbState::done || os == OrbState::error ||
                       os == OrbState::compacting;
        st.bodyColor = dimBody ? st.dim : st.textColor;
    } else {
        if (wide) {
            double s = H / 150;
            st.m = Metrics{std::round(16 * s), 34 * s, 26 * s, 23 * s, 1.06, 2};
        } else {
            double s = std::min(H / 254, W / 342);
            st.m = Metrics{std::round(18 * s), 44 * s, 30 * s, 24 * s, 1.06, 3};
        }
        st.blur = std::max(st.m.body * 0.18, 2.0);
        st.name = renderer_.font(false, st.m.title, 640);
        st.state = renderer_.font(false, st.m.state, 580);
        st.timer = st.state;
        st.body = renderer_.font(false, st.m.body, 470);
        st.nameColor = st.timerColor = st.bodyColor = st.textColor;
        st.halo = RGBAColor::fromRGB(p.bg, 0.9);
    }
    return st;
}

TileTextLayout::StatusRow TileTextLayout::statusRow(const DetailTileText& text,
                                                            std::vector<std::string>& lines, const TextStyle& style,
                                                            std::vector<TextOp>& ops, double top) {
    const double pad = style.m.pad;
    const double c = style.W - 2 * pad;
    std::string full = joinNonEmpty(text.state, text.tool);
    const std::string& brief = text.state;
    auto widthOf = [&](const std::string& s) { return makeLine(s, style.state, style.accent)->width(); };
    const double fullWidth = widthOf(full);
    std::string left;
    bool moved = false;
    bool timerStays = !text.timer.empty();
    TextLineRef timer;
    if (!timerStays) {
        left = c >= fullWidth ? full : brief;
    } else {
        timer = makeLine(text.timer, style.timer, style.timerColor);
        double m = timer->width() + style.m.state / 2;
        left = c - m >= fullWidth ? full : brief;
        if (c - m < widthOf(left)) {
            timerStays = false;
            moved = true;
            left = c >= fullWidth ? full : brief;
            std::vector<std::string> rewritten;
            rewritten.push_back(lines.empty() ? text.timer : text.timer + std::string(dot) + lines.front());
            for (size_t i = 1; i < lines.size(); ++i) rewritten.push_back(lines[i]);
            lines = std::move(rewritten);
        }
    }
    if (left.empty() && !timerStays) return {moved, top};
    double limit = timerStays ? c - timer->width() - style.m.state / 2 : c;
    TextLineRef leftLine = truncatedLine(makeLine(left.empty() ? " " : left, style.state, style.accent), limit);
    double A = std::max(leftLine->ascent(), 0.0), D = std::max(leftLine->descent(), 0.0);
    if (timerStays) {
        A = std::max(A, timer->ascent());
        D = std::max(D, timer->descent());
    }
    ops.push_back(lineOp(leftLine, {pad, top + A}));
    if (timerStays) ops.push_back(lineOp(timer, {pad + c - timer->width(), top + A}));
    return {moved, top + style.m.lineGap * (A + D)};
}

TileTextLayout::TextLayout TileTextLayout::layout(const DetailTileText& text, const TextStyle& style,
                                                          int width, int height) {
    TextLayout out;
    const double W = width, H = height;
    const double pad = style.m.pad;
    const bool wide = !text.focusHeader && DetailTileRenderer::isWide(width, height);
    const bool keypad = style.look == Look::keypad;
    std::vector<std::string> lines = text.lines;
    std::string title = text.title.empty() ? std::string(" ") : text.title;
    double y = pad * 0.85;
    double J = W - 2 * pad;

    if (wide) {
        std::string status = joinNonEmpty(text.state, text.tool);
        TextLineRef statusLine, timerLine;
        double rightWidth = 0;
        if (!status.empty()) {
            statusLine = makeLine(text.timer.empty() ? status : status + std::string(dot), style.state, style.accent);
            rightWidth += statusLine->width();
        }
        if (!text.timer.empty()) {
            timerLine = makeLine(text.timer, style.timer, style.timerColor);
            rightWidth += timerLine->width();
        }
        if (statusLine || timerLine) J -= rightWidth + style.m.state / 2;
        TextLineRef titleLine = truncatedLine(makeLine(title, style.name, style.nameColor), J);
        double A = std::max(titleLine->ascent(), 0.0), D = std::max(titleLine->descent(), 0.0);
        for (const auto& l : {statusLine, timerLine}) {
            if (!l) continue;
            A = std::max(A, l->ascent());
            D = std::max(D, l->descent());
        }
        out.ops.push_back(lineOp(titleLine, {pad, y + A}));
        double x = pad + (W - 2 * pad) - rightWidth;
        for (const auto& l : {statusLine, timerLine}) {
            if (!l) continue;
            out.ops.push_back(lineOp(l, {x, y + A}));
            x += l->width();
        }
        y += style.m.lineGap * (A + D);
        if (static_cast<int>(lines.size()) > style.m.maxBodyLines && style.m.maxBodyLines >= 1) {
            std::vector<std::string> reduced(lines.begin(), lines.begin() + (style.m.maxBodyLines - 1));
            std::string rest;
            for (size_t i = reduced.size(); i < lines.size(); ++i)
                rest += (i == reduced.size() ? std::string() : std::string(dot)) + lines[i];
            reduced.push_back(rest);
            lines = std::move(reduced);
        }
    } else {
        auto [end, next] = suggestBreak(title, 0, style.name, std::max(J, 1.0));
        std::vector<std::string> titleLines;
        if (end < title.size() && next < title.size()) {
            titleLines.push_back(trimmed(std::string_view(title).substr(0, end)));
            std::string rest = trimmed(std::string_view(title).substr(next));
            titleLines.push_back(rest.empty() ? " " : rest);
        } else {
            titleLines.push_back(title);
        }
        for (const auto& t : titleLines) {
            TextLineRef l = truncatedLine(makeLine(t, style.name, style.nameColor), J);
            double a = std::max(l->ascent(), 0.0), d = std::max(l->descent(), 0.0);
            out.ops.push_back(lineOp(l, {pad, y + a}));
            y += style.m.lineGap * (a + d);
        }
        out.titleBottom = out.rowTop = y;
        out.rowBegin = out.ops.size();
        StatusRow row = statusRow(text, lines, style, out.ops, y);
        out.rowEnd = out.ops.size();
        out.next = y = row.bottom;
        out.moved = row.moved;
    }

    // Picture mark and globe in the bottom-right corner.
    const double s = std::min(W, H) / 118;
    const double inset = keypad ? std::round(4 * s) : pad;
    const double o = keypad ? std::round(28 * s) : std::round(H * 0.16);
    const RectF markSquare{W - inset - o, H - inset - o, o, o};
    std::optional<KeyGlyph::Mark> mark = renderer_.picture(text);
    std::optional<RectF> area;
    const double reachGrow = std::ceil(style.blur * 3 + 3);
    if (mark) {
        TextOp op;
        RectF extent = markSquare;
        if (const KeyGlyph::Icon* icon = mark->iconValue()) {
            op.kind = TextOp::Kind::icon;
            op.icon = TileImage(cairo_surface_reference(icon->image()), cairo_surface_destroy);
            op.rect = markSquare;
        } else {
            op.kind = TextOp::Kind::monogram;
            FontRef f = renderer_.font(false, keypad ? 12 * s : o * 0.6, 700);
            op.line = makeLine(*mark->monogramText(), f, style.textColor);
            if (keypad) {
                op.point = {W - 29 * s, H - 8 * s};
            } else {
                op.point = {markSquare.maxX() - op.line->width(),
                            markSquare.midY() + (op.line->ascent() - op.line->descent()) / 2};
            }
            extent = lineRect(op.line, op.point);
        }
        out.ops.push_back(op);
        out.markRect = extent;
        out.markReach = grown(extent, reachGrow);
        area = markSquare;
    }
    if (text.isRemote) {
        RectF globe = mark ? RectF{markSquare.x - pad - o, markSquare.y, o, o} : markSquare;
        TextOp op;
        op.kind = TextOp::Kind::remote;
        op.rect = globe;
        op.color = style.textColor;
        out.ops.push_back(op);
        out.markRect = out.markRect ? united(*out.markRect, globe) : globe;
        out.markReach = out.markReach ? united(*out.markReach, grown(globe, reachGrow)) : grown(globe, reachGrow);
        area = area ? united(*area, globe) : globe;
    }

    // Body lines flowing around the mark.
    if (!lines.empty()) {
        const double c = pad * 0.25 + y;
        if (style.m.body < H - c - pad && 2 * style.m.body < J) {
            std::string body;
            for (size_t i = 0; i < lines.size(); ++i) body += (i ? "\n" : "") + lines[i];
            TextLineRef probe = makeLine(" ", style.body, style.bodyColor);
            const double a = probe->ascent(), d = probe->descent();
            const double pitch = style.m.lineGap * (a + d) * 1.04;
            int n = static_cast<int>(std::floor((H - pad - c - (a + d)) / pitch)) + 1;
            n = std::clamp(n, 0, style.m.maxBodyLines);
            size_t pos = 0;
            for (int k = 0; k < n && pos < body.size(); ++k) {
                double top = c + pitch * k, bottom = top + a + d;
                double lineWidth = J;
                if (area && area->minY() < bottom) lineWidth = area->minX() - 1.5 * pad;
                auto [end, next] = suggestBreak(body, pos, style.body, std::max(lineWidth, 1.0));
                std::string content;
                if (k == n - 1 && next < body.size()) content = replaceLineFeeds(std::string_view(body).substr(pos));
                else content = trimmedEnd(std::string_view(body).substr(pos, end - pos));
                TextLineRef l = truncatedLine(makeLine(content, style.body, style.bodyColor), lineWidth);
                out.ops.push_back(lineOp(l, {pad, top + a}));
                y = std::max(y, bottom);
                pos = next;
            }
        }
    }

    // Exit line.
    if (!text.exitLine.empty()) {
        double e = style.m.body * 0.7;
        FontRef f = renderer_.font(false, e, 560);
        TextLineRef l = makeLine(text.exitLine, f, style.dim);
        double b = std::max(std::round(pad * 0.3), 2.0), g = pad * 0.2;
        double room = H - b - y - g;
        double ad = l->ascent() + l->descent();
        if (room < ad && ad > 0) {
            e = std::max(std::max(style.m.body * 0.4, 7.0), std::floor(e * room / ad));
            f = renderer_.font(false, e, 560);
            l = makeLine(text.exitLine, f, style.dim);
            ad = l->ascent() + l->descent();
        }
        double bottomInset = std::max(b, std::min(H - y - g - ad, pad * 0.85));
        double lineWidth = area ? area->minX() - 1.5 * pad : J;
        l = truncatedLine(l, lineWidth);
        out.ops.push_back(lineOp(l, {pad, H - bottomInset - l->descent()}));
        lastExitSize_ = ExitSize{e, style.m.body, style.m.state};
    }
    return out;
}

void TileTextLayout::draw(const std::vector<TextOp>& ops, Canvas& canvas) {
    KeyTextRects* collector = KeyTextRects::current();
    for (const auto& op : ops) {
        switch (op.kind) {
            case TextOp::Kind::line:
            case TextOp::Kind::monogram: {
                RectF r = lineRect(op.line, op.point);
                if (collector) {
                    collector->rects.push_back(r);
                    if (collector->measuring) break;
                }
                bool dimmed = op.kind == TextOp::Kind::monogram;
                if (dimmed) canvas.beginTransparencyLayer();
                canvas.drawShadowed(r, [&](cairo_t* cr) { op.line->draw(cr, op.point.x, op.point.y); }, true);
                if (dimmed) canvas.endTransparencyLayer(KeyGlyph::glyphOpacity);
                break;
            }
            case TextOp::Kind::icon: {
                if (collector && collector->measuring) break;
                if (!op.icon || op.rect.width <= 0 || op.rect.height <= 0) break;
                canvas.drawShadowed(op.rect, [&](cairo_t* cr) {
                    double iw = cairo_image_surface_get_width(op.icon.get());
                    double ih = cairo_image_surface_get_height(op.icon.get());
                    if (iw < 1 || ih < 1) return;
                    cairo_save(cr);
                    cairo_translate(cr, op.rect.x, op.rect.y);
                    cairo_scale(cr, op.rect.width / iw, op.rect.height / ih);
                    cairo_set_source_surface(cr, op.icon.get(), 0, 0);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
                    cairo_paint_with_alpha(cr, KeyGlyph::glyphOpacity);
                    cairo_restore(cr);
                }, true);
                break;
            }
            case TextOp::Kind::remote: {
                if (collector && collector->measuring) break;
                canvas.beginTransparencyLayer();
                RemoteGlyph::draw(canvas, op.color, op.rect);
                canvas.endTransparencyLayer(KeyGlyph::glyphOpacity);
                break;
            }
        }
    }
}

std::vector<RectF> TileTextLayout::reachOf(const std::vector<TextOp>& ops, double blur) {
    const double by = std::ceil(blur * 3 + 3);
    std::vector<RectF> out;
    out.reserve(ops.size());
    for (const auto& op : ops) {
        RectF r = op.line ? lineRect(op.line, op.point) : op.rect;
        out.push_back(grown(r, by));
    }
    return out;
}

}  // namespace vazadar
