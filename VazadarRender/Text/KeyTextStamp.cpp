#include "VazadarRender/Text/KeyTextStamp.hpp"

#include <algorithm>

#include "VazadarPlatform/Base/Hasher.hpp"

#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextTrace.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {

bool usesLineCache(const Canvas& canvas) { return canvas.scaleA() == 1.0; }

double keyTextWidth(Canvas& canvas, std::string_view text, const FontRef& font, RGBAColor color) {
    return TextLines::line(text, font, color, usesLineCache(canvas))->width();
}

namespace {

double stamp(Canvas& canvas, std::string_view text, double x, double baseline, double maxWidth, const FontRef& font,
             RGBAColor color, double textAlpha, bool shadowed) {
    const double s = canvas.scaleA();
    const bool cached = s == 1.0;
    TextLineRef line = TextLines::line(text, font, color, cached);
    if (line->width() > maxWidth) line = line->truncated(maxWidth);
    const double width = line->width();
    if (KeyTextRects* collector = KeyTextRects::current()) {
        collector->rects.push_back(RectF{x, baseline - line->ascent(), width, line->ascent() + line->descent()});
        if (collector->measuring) return width;
    }
    if (KeyTextTrace* trace = KeyTextTrace::current()) {
        trace->stamps.push_back({std::string(text), x, baseline, maxWidth, width, font, color, shadowed});
    }
    if (!(color.alpha > 0)) return width;  // nothing would show
    const double pad = 0.3 * font->size() + 2;  // glyph ink beyond the typographic bounds
    RectF bounds{x - pad, baseline - line->ascent() - pad, width + 2 * pad, line->ascent() + line->descent() + 2 * pad};
    canvas.save();
    if (shadowed) {
        canvas.setShadow(3.5 * s, TextInk::shadow.withAlpha(0.85 * textAlpha));
    } else {
        canvas.clearShadow();
    }
    Hasher key;
    key.combineAll(line->text(), font->requestedFamily(), font->size(), font->weight(), color.red, color.green,
                   color.blue, color.alpha, x, baseline, width);
    for (const auto& [tag, value] : font->axes()) key.combineAll(tag, value);
    canvas.drawShadowed(bounds, [&](cairo_t* cr) { line->draw(cr, x, baseline); }, key.finalize());
    canvas.restore();
    return width;
}

}  // namespace

double stampKeyTextLine(Canvas& canvas, std::string_view text, double x, double baseline, double maxWidth,
                        const FontRef& font, RGBAColor color, double textAlpha) {
    return stamp(canvas, text, x, baseline, maxWidth, font, color, textAlpha, true);
}

double stampKeyTextLineUnshadowed(Canvas& canvas, std::string_view text, double x, double baseline, double maxWidth,
                                  const FontRef& font, RGBAColor color) {
    return stamp(canvas, text, x, baseline, maxWidth, font, color, 0, false);
}

}  // namespace vazadar
