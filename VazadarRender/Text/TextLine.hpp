#pragma once
// Single-line text set in one font and colour (Pango layout).
#include <cairo.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarRender/Drawing/RGBAColor.hpp"
#include "VazadarRender/Text/Font.hpp"

typedef struct _PangoLayout PangoLayout;

namespace vazadar {

class TextLine;
using TextLineRef = std::shared_ptr<const TextLine>;

// One laid-out line. Belongs to the thread that made it.
class TextLine {
public:
    static TextLineRef make(std::string_view text, const FontRef& font, RGBAColor color);
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    const std::string& text() const { return text_; }
    const FontRef& font() const { return font_; }
    RGBAColor color() const { return color_; }
    // Typographic bounds in points.
    double width() const { return width_; }
    double ascent() const { return ascent_; }
    double descent() const { return descent_; }
    // Pixel-exact x advance of the first `graphemes` characters.
    double prefixWidth(size_t bytes) const;

    // The line cut at the end to fit maxWidth, ending in "…" (the last cut is kept).
    TextLineRef truncated(double maxWidth) const;

    // Draws with the baseline's left end at (x, baseline) in the context's user space.
    void draw(cairo_t* cr, double x, double baseline) const;

private:
    TextLine(std::string text, FontRef font, RGBAColor color, PangoLayout* layout);
    void measure();
    std::string text_;
    FontRef font_;
    RGBAColor color_;
    PangoLayout* layout_;
    double width_ = 0, ascent_ = 0, descent_ = 0;
    mutable double truncatedWidth_ = -1;
    mutable TextLineRef truncated_;
};

}  // namespace vazadar
