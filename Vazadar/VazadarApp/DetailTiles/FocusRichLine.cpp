#include "Vazadar/VazadarApp/DetailTiles/FocusRichLine.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

constexpr std::string_view ellipsis = "\u2026";

uint16_t channel16(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 65535;
    return static_cast<uint16_t>(std::lround(v * 65535.0));
}

PangoLayout* makeLayout(const FocusRichText& text) {
    PangoLayout* layout = pango_layout_new(threadPangoContext());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (!text.runs.empty()) pango_layout_set_font_description(layout, text.runs.front().font->description());
    pango_layout_set_text(layout, text.text.data(), int(std::min<size_t>(text.text.size(), INT_MAX)));
    PangoAttrList* attributes = pango_attr_list_new();
    for (const auto& run : text.runs) {
        auto add = [&](PangoAttribute* attribute) {
            attribute->start_index = guint(run.start);
            attribute->end_index = guint(run.end);
            pango_attr_list_insert(attributes, attribute);
        };
        add(pango_attr_font_desc_new(run.font->description()));
        add(pango_attr_foreground_new(channel16(run.colour.red), channel16(run.colour.green),
                                      channel16(run.colour.blue)));
        add(pango_attr_foreground_alpha_new(std::max<uint16_t>(channel16(run.colour.alpha), 1)));
        if (run.italic) add(pango_attr_style_new(PANGO_STYLE_OBLIQUE));
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

void lineExtents(PangoLayoutLine* line, double& width, double& ascent, double& descent) {
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    width = double(logical.width) / PANGO_SCALE;
    ascent = -double(logical.y) / PANGO_SCALE;
    descent = double(logical.y + logical.height) / PANGO_SCALE;
}

}  // namespace

void FocusRichText::append(std::string_view piece, const FontRef& font, RGBAColor colour, bool italic,
                           bool inlineCode) {
    if (piece.empty()) return;
    const size_t start = text.size();
    text += piece;
    runs.push_back({start, text.size(), font, colour, italic, inlineCode});
}

FocusRichText FocusRichText::slice(size_t from, size_t to) const {
    FocusRichText out;
    to = std::min(to, text.size());
    if (from >= to) return out;
    out.text = text.substr(from, to - from);
    for (const auto& run : runs) {
        const size_t s = std::max(run.start, from), e = std::min(run.end, to);
        if (s >= e) continue;
        Run r = run;
        r.start = s - from;
        r.end = e - from;
        out.runs.push_back(std::move(r));
    }
    return out;
}

FocusRichText FocusRichText::withEllipsis(bool atStart) const {
    if (runs.empty()) return *this;
    FocusRichText out;
    if (atStart) {
        const Run& first = runs.front();
        out.append(ellipsis, first.font, first.colour, first.italic, first.inlineCode);
        for (const auto& run : runs)
            out.append(std::string_view(text).substr(run.start, run.end - run.start), run.font, run.colour, run.italic,
                       run.inlineCode);
    } else {
        out = *this;
        const Run& lastRun = runs.back();
        out.append(ellipsis, lastRun.font, lastRun.colour, lastRun.italic, lastRun.inlineCode);
    }
    return out;
}

size_t FocusRichText::utf16Length() const {
    size_t units = 0;
    for (char32_t c : unicode::decodeUTF8(text)) units += c > 0xFFFF ? 2 : 1;
    return units;
}

FocusRichLine::FocusRichLine(FocusRichText text, PangoLayout* layout) : text_(std::move(text)), layout_(layout) {
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0)) lineExtents(line, width_, ascent_, descent_);
}

FocusRichLine::~FocusRichLine() {
    if (layout_) g_object_unref(layout_);
}

FocusRichLineRef FocusRichLine::make(FocusRichText text) {
    PangoLayout* layout = makeLayout(text);
    return FocusRichLineRef(new FocusRichLine(std::move(text), layout));
}

FocusRichLineRef FocusRichLine::truncated(FocusRichText text, double width) {
    PangoLayout* layout = makeLayout(text);
    const double w = std::isfinite(width) ? std::clamp(width, 1.0, 1.0e6) : 1.0e6;
    pango_layout_set_width(layout, int(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    return FocusRichLineRef(new FocusRichLine(std::move(text), layout));
}

std::vector<FocusRichText> FocusRichLine::wrap(const FocusRichText& text, double width) {
    std::vector<FocusRichText> pieces;
    if (text.text.empty()) return pieces;
    PangoLayout* layout = makeLayout(text);
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    const double w = std::isfinite(width) ? std::clamp(width, 1.0, 1.0e6) : 1.0e6;
    pango_layout_set_width(layout, int(w * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    size_t from = 0;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        const size_t start = size_t(std::max(line->start_index, 0));
        const size_t end = start + size_t(std::max(line->length, 0));
        if (end <= from) continue;
        pieces.push_back(text.slice(std::max(start, from), end));
        from = end;
    }
    if (from < text.text.size()) pieces.push_back(text.slice(from, text.text.size()));
    g_object_unref(layout);
    return pieces;
}

std::vector<FocusRichLine::CodeRun> FocusRichLine::codeRuns() const {
    std::vector<CodeRun> out;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (!line) return out;
    for (const auto& run : text_.runs) {
        if (!run.inlineCode || run.start >= size_t(line->length)) continue;
        int x0 = 0, x1 = 0;
        pango_layout_line_index_to_x(line, int(run.start), FALSE, &x0);
        pango_layout_line_index_to_x(line, int(std::min<size_t>(run.end, size_t(line->length))), FALSE, &x1);
        FocusRichText alone;
        alone.append(std::string_view(text_.text).substr(run.start, run.end - run.start), run.font, run.colour);
        auto measured = make(std::move(alone));
        out.push_back({double(std::min(x0, x1)) / PANGO_SCALE, double(std::max(x0, x1)) / PANGO_SCALE,
                       measured->ascent(), measured->descent()});
    }
    return out;
}

void FocusRichLine::draw(cairo_t* cr, double x, double baseline) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (!line) return;
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
}

}  // namespace vazadar
