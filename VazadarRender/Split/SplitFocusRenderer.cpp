#include "VazadarRender/Split/SplitFocusRenderer.hpp"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/KeyTextLines.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

namespace {

void setColour(cairo_t* cr, uint32_t hex, double alpha = 1) {
    RGBAColor c = RGBAColor::fromRGB(hex, alpha);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void addStop(cairo_pattern_t* p, double offset, uint32_t hex, double alpha) {
    RGBAColor c = RGBAColor::fromRGB(hex, alpha);
    cairo_pattern_add_color_stop_rgba(p, offset, c.red, c.green, c.blue, c.alpha);
}

// Fills the band between two y positions (y down) with a gradient from colour a at y0 to b at y1.
void fillBand(cairo_t* cr, double width, double y0, double y1, uint32_t hex, double a0, double a1) {
    if (!(y1 != y0)) return;
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    addStop(g, 0, hex, a0);
    addStop(g, 1, hex, a1);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, std::min(y0, y1), width, std::abs(y1 - y0));
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

double heightOf(const TextLineRef& line) { return line ? line->ascent() + line->descent() : 0; }

std::string upperCased(const std::string& text) {
    gchar* up = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(up);
    g_free(up);
    return out;
}

std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines, size_t from) {
    std::string out;
    for (size_t i = from; i < lines.size(); ++i) out += (i > from ? " " : "") + lines[i];
    return out;
}

}  // namespace

SplitFocusRenderer::SplitFocusRenderer() = default;

TileImage SplitFocusRenderer::makeCanvas(int64_t width, int64_t height, uint32_t fill) {
    if (width < 1 || height < 1 || width > sideLimit || height > sideLimit) return nullptr;
    TileImage image = makeTileImage(CAIRO_FORMAT_RGB24, static_cast<int>(width), static_cast<int>(height));
    if (!image) return nullptr;
    cairo_t* cr = cairo_create(image.get());
    fillTileOpaque(cr, fill, static_cast<int>(width), static_cast<int>(height));
    cairo_destroy(cr);
    return image;
}

SplitPalette SplitFocusRenderer::palette(const std::optional<AgentKind>& agent) {
    return SplitPalette::make(tiles_.orbPalette(agent));
}

FontRef SplitFocusRenderer::font(bool mono, double size, double weight) const {
    return DetailTileRenderer::makeFont(mono, tiles_.typeface(), size, weight);
}

TextLineRef SplitFocusRenderer::truncatedLine(const std::string& text, const FontRef& font, uint32_t colour,
                                              double width) {
    TextLineRef line = TextLines::line(text, font, RGBAColor::fromRGB(colour), false);
    const double limit = std::max(width, 1.0);
    if (line->width() > limit) {
        if (TextLineRef cut = line->truncated(limit)) return cut;
    }
    return line;
}

std::vector<TextLineRef> SplitFocusRenderer::wrappedLines(const std::string& text, const FontRef& font,
                                                          uint32_t colour, int64_t maxLines, double width) {
    std::vector<TextLineRef> out;
    const double limit = std::max(width, 1.0);
    for (const std::string& paragraph : paragraphs(text)) {
        if (static_cast<int64_t>(out.size()) >= maxLines) break;
        const std::vector<std::string> broken = wrapLines(paragraph, font, limit);
        for (size_t i = 0; i < broken.size(); ++i) {
            if (static_cast<int64_t>(out.size()) == maxLines - 1) {
                out.push_back(truncatedLine(joined(broken, i), font, colour, limit));
                return out;
            }
            out.push_back(TextLines::line(broken[i], font, RGBAColor::fromRGB(colour), false));
        }
    }
    return out;
}

int64_t SplitFocusRenderer::naturalLineCount(const std::string& text, const FontRef& font, double width,
                                             int64_t limit) {
    int64_t count = 0;
    for (const std::string& paragraph : paragraphs(text)) {
        count += static_cast<int64_t>(wrapLines(paragraph, font, std::max(width, 1.0)).size());
        if (count > limit) break;
    }
    return count;
}

SplitFocusRenderer::BodyFrame SplitFocusRenderer::frameOf(const SplitRequestContent& c, int64_t width, int64_t height,
                                                          double s) const {
    BodyFrame f;
    f.textWidth = static_cast<double>(width) - 38 * s;
    double tagHeight = 0;
    if (!c.tag.empty())
        tagHeight = heightOf(truncatedLine(upperCased(c.tag), font(false, 9.5 * s, 650), 0, 0.62 * f.textWidth));
    f.top = 11 * s + tagHeight + 10 * s;
    const double meta = c.meta.empty() ? 0 : 18 * s;
    const double hint = !c.hint.empty() && c.bodyKind != SplitRequestContent::Body::question ? 22 * s : 0;
    f.bottom = static_cast<double>(height) - 10 * s - meta - hint;
    f.visible = std::max(f.bottom - f.top, 1.0);
    return f;
}

SplitFocusRenderer::BodyLayout SplitFocusRenderer::layoutBody(const SplitRequestContent& c, const BodyFrame& f,
                                                              double s, double offset, uint32_t ink) const {
    using Body = SplitRequestContent::Body;
    BodyLayout b;
    const double Wt = f.textWidth;
    const bool scrolled = offset > 0;
    auto scrollAll = [&](std::vector<TextLineRef> all) {
        b.lines = std::move(all);
        b.clip = true;
        b.shift = std::min(b.maxScroll, offset);
        b.more = b.shift < b.maxScroll;
    };
    switch (c.bodyKind) {
    case Body::command: {
        b.font = font(true, 26 * s, 500);
        auto all = wrappedLines(c.body, b.font, ink, unbounded, Wt);
        b.step = all.empty() ? 0 : 1.24 * heightOf(all.front());
        b.maxScroll = std::max(b.step * static_cast<double>(all.size()) - f.visible, 0.0);
        b.recordedMaxScroll = b.maxScroll;
        if (scrolled) {
            scrollAll(std::move(all));
        } else {
            b.more = all.size() > 2;  // every line is the natural count
            b.lines = wrappedLines(c.body, b.font, ink, 2, Wt);
            b.firstTop = std::max((f.visible - b.step * static_cast<double>(b.lines.size())) / 2, 0.0);
        }
        break;
    }
    case Body::question: {
        std::vector<TextLineRef> taken;
        bool overflow = false;
        for (double z : {22.0, 20.0, 18.0, 16.0}) {
            FontRef candidate = font(false, z * s, 650);
            const int64_t maxLines = std::max<int64_t>(static_cast<int64_t>(std::floor(f.visible / (z * s * 1.26))), 1);
            auto lines = wrappedLines(c.body, candidate, ink, maxLines, Wt);
            double sum = 0;
            for (const auto& l : lines) sum += heightOf(l);
            const bool overflows = naturalLineCount(c.body, candidate, Wt, maxLines) > maxLines;
            // The smallest size is taken when no size fits.
            if ((!overflows && sum * 1.26 <= f.visible) || z == 16.0) {
                b.font = candidate;
                taken = std::move(lines);
                overflow = overflows;
                break;
            }
        }
        b.step = taken.empty() ? 0 : 1.26 * heightOf(taken.front());
        b.firstTop = 2 * s;
        auto all = wrappedLines(c.body, b.font, ink, unbounded, Wt);
        b.maxScroll = std::max(b.step * static_cast<double>(all.size()) - f.visible, 0.0);
        if (scrolled) {
            b.recordedMaxScroll = b.maxScroll;
            scrollAll(std::move(all));
        } else {
            b.lines = std::move(taken);
            b.more = overflow;
        }
        break;
    }
    case Body::prose: {
        b.font = font(false, 12 * s, 450);
        b.step = 12 * s * 1.45;
        auto all = wrappedLines(c.body, b.font, ink, unbounded, Wt);
        b.maxScroll = std::max(b.step * static_cast<double>(all.size()) - f.visible, 0.0);
        b.recordedMaxScroll = b.maxScroll;
        if (scrolled) {
            scrollAll(std::move(all));
        } else {
            const int64_t maxLines = std::max<int64_t>(static_cast<int64_t>(std::floor(f.visible / b.step)), 1);
            b.more = static_cast<int64_t>(all.size()) > maxLines;
            b.lines = wrappedLines(c.body, b.font, ink, maxLines, Wt);
        }
        break;
    }
    }
    return b;
}

double SplitFocusRenderer::requestScrollMax(const SplitRequestContent& content, int64_t width, int64_t height,
                                            double scale) {
    if (width < 1 || height < 1 || content.body.empty()) return 0;
    const BodyFrame f = frameOf(content, width, height, scale);
    // The scrolled layout of an infinitely small offset records the same limit.
    return layoutBody(content, f, scale, std::numeric_limits<double>::min(), 0).maxScroll;
}

TileImage SplitFocusRenderer::request(const SplitRequestContent& c, int64_t width, int64_t height, double s,
                                      double scroll) {
    const SplitPalette P = palette(c.agent);
    TileImage image = makeCanvas(width, height, P.cardTop);
    if (!image) return nullptr;
    lastClipped_ = false;
    lastRows_ = 0;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    cairo_t* cr = cairo_create(image.get());
    const RectF card{0, 0, W, H};
    // Card and outline.
    cairo_save(cr);
    addRoundedRectPath(cr, card, 14 * s);
    cairo_clip(cr);
    {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, H, 0, 0);
        addStop(g, 0, P.cardBottom, 1);
        addStop(g, 1, P.cardTop, 1);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    // The accent edge: a 6s stroke along the left side and its corners, half of it inside.
    cairo_save(cr);
    const double r = 14 * s;
    cairo_new_path(cr);
    cairo_arc_negative(cr, r, r, r, -std::numbers::pi / 2, -std::numbers::pi);
    cairo_arc_negative(cr, r, H - r, r, std::numbers::pi, std::numbers::pi / 2);
    cairo_set_line_width(cr, 6 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, 10);
    cairo_pattern_t* accent = cairo_pattern_create_linear(0, 0, 0, H);
    addStop(accent, 0, P.accent, 0.95);
    addStop(accent, 1, P.accent, 0.6);
    cairo_set_source(cr, accent);
    cairo_stroke(cr);
    cairo_pattern_destroy(accent);
    cairo_restore(cr);
    cairo_restore(cr);
    const double lw = std::max(s, 1.0);
    addRoundedRectPath(cr, RectF{lw / 2, lw / 2, W - lw, H - lw}, 14 * s);
    setColour(cr, P.hair);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);

    const double Wt = W - 38 * s;
    if (!c.tag.empty()) {
        TextLineRef tag = truncatedLine(upperCased(c.tag), font(false, 9.5 * s, 650), P.accent, 0.62 * Wt);
        TextLineRef faded = TextLines::line(tag->text(), tag->font(), RGBAColor::fromRGB(P.accent, 0.95), false);
        faded->draw(cr, 20 * s, 11 * s + faded->ascent());
    }
    if (!c.tail.empty()) {
        TextLineRef tail = truncatedLine(c.tail, font(false, 9 * s, 450), P.dim, 0.36 * Wt);
        tail->draw(cr, W - 18 * s - tail->width(), 11.5 * s + tail->ascent());
    }
    const BodyFrame f = frameOf(c, width, height, s);
    lastTopFade_ = false;
    lastBottomFade_ = false;
    const double offset = std::max(scroll, 0.0);
    const BodyLayout b = layoutBody(c, f, s, offset, P.ink);
    lastMaxScroll_ = b.recordedMaxScroll;
    lastRows_ = static_cast<int64_t>(b.lines.size());
    lastClipped_ = b.more;
    cairo_save(cr);
    if (b.clip) {
        cairo_rectangle(cr, 0, f.top, W, f.bottom - f.top);
        cairo_clip(cr);
    }
    for (size_t i = 0; i < b.lines.size(); ++i) {
        const double top = f.top + b.firstTop - b.shift + static_cast<double>(i) * b.step;
        b.lines[i]->draw(cr, 20 * s, top + b.lines[i]->ascent());
    }
    cairo_restore(cr);
    cairo_save(cr);
    addRoundedRectPath(cr, card, 14 * s);
    cairo_clip(cr);
    if (offset > 0) {
        lastTopFade_ = true;
        fillBand(cr, W, f.top, f.top + std::min(f.visible, 34 * s), P.cardBottom, 0.92, 0);
    }
    if (b.more) {
        lastBottomFade_ = true;
        fillBand(cr, W, f.bottom - 34 * s, f.bottom, P.cardBottom, 0, 0.92);
    }
    cairo_restore(cr);
    if (!c.meta.empty()) {
        TextLineRef meta = truncatedLine(c.meta, font(false, 10 * s, 450), P.dim, Wt);
        meta->draw(cr, 20 * s, H - (10 * s + meta->descent()));
    }
    if (!c.hint.empty()) {
        TextLineRef hint = truncatedLine(c.hint, font(false, 10.5 * s, 450), P.faint, Wt);
        if (c.bodyKind == SplitRequestContent::Body::question) {
            const double top = f.top + b.firstTop - b.shift + static_cast<double>(b.lines.size()) * b.step + 4 * s;
            hint->draw(cr, 20 * s, top + hint->ascent());
        } else {
            hint->draw(cr, 20 * s, H - ((c.meta.empty() ? 10 : 28) * s + hint->descent()));
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

TileImage SplitFocusRenderer::back(const std::optional<AgentKind>& agent, int64_t width, int64_t height, double s) {
    const SplitPalette P = palette(agent);
    TileImage image = makeCanvas(width, height, P.cardTop);
    if (!image) return nullptr;
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    cairo_t* cr = cairo_create(image.get());
    addRoundedRectPath(cr, RectF{0, 0, W, H}, 7 * s);
    setColour(cr, P.cardTop);
    cairo_fill(cr);
    const double lw = std::max(s, 1.0);
    addRoundedRectPath(cr, RectF{lw / 2, lw / 2, W - lw, H - lw}, 7 * s);
    setColour(cr, P.hair);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    // The chevron, y flipped from the Part's y-up points.
    cairo_move_to(cr, W / 2 + 1.5 * s, H / 2 - 3.4 * s);
    cairo_line_to(cr, W / 2 - 1.8 * s, H / 2);
    cairo_line_to(cr, W / 2 + 1.5 * s, H / 2 + 3.4 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 1.6 * s);
    setColour(cr, P.dim);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image.get());
    return image;
}

}  // namespace vazadar
