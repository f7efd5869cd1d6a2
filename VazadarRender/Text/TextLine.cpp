#include "VazadarRender/Text/TextLine.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {

uint16_t channel16(double v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 65535;
    return static_cast<uint16_t>(std::lround(v * 65535.0));
}

}  // namespace

TextLine::TextLine(std::string text, FontRef font, RGBAColor color, PangoLayout* layout)
    : text_(std::move(text)), font_(std::move(font)), color_(color), layout_(layout) {}

TextLine::~TextLine() {
    if (layout_ != nullptr) g_object_unref(layout_);
}

TextLineRef TextLine::make(std::string_view text, const FontRef& font, RGBAColor color) {
    PangoLayout* layout = pango_layout_new(threadPangoContext());
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, font->description());
    pango_layout_set_text(layout, text.data(), static_cast<int>(std::min<size_t>(text.size(), INT32_MAX)));
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes,
                           pango_attr_foreground_new(channel16(color.red), channel16(color.green), channel16(color.blue)));
    pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(std::max<uint16_t>(channel16(color.alpha), 1)));
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    TextLineRef line(new TextLine(std::string(text), font, color, layout));
    const_cast<TextLine&>(*line).measure();
    return line;
}

void TextLine::measure() {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (line == nullptr) return;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    width_ = static_cast<double>(logical.width) / PANGO_SCALE;
    ascent_ = -static_cast<double>(logical.y) / PANGO_SCALE;
    descent_ = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
}

double TextLine::prefixWidth(size_t bytes) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (line == nullptr) return 0;
    int x = 0;
    pango_layout_line_index_to_x(line, static_cast<int>(std::min(bytes, text_.size())), FALSE, &x);
    return static_cast<double>(x) / PANGO_SCALE;
}

TextLineRef TextLine::truncated(double maxWidth) const {
    if (truncated_ && truncatedWidth_ == maxWidth) return truncated_;
    PangoLayout* layout = pango_layout_copy(layout_);
    double w = std::isfinite(maxWidth) ? std::clamp(maxWidth, 0.0, 1.0e6) : 1.0e6;
    pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    TextLineRef line(new TextLine(text_, font_, color_, layout));
    const_cast<TextLine&>(*line).measure();
    truncatedWidth_ = maxWidth;
    truncated_ = line;
    return line;
}

void TextLine::draw(cairo_t* cr, double x, double baseline) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (line == nullptr) return;
    cairo_move_to(cr, x, baseline);
    pango_cairo_show_layout_line(cr, line);
}

}  // namespace vazadar
