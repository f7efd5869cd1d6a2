#pragma once
// The line stamp: how every key text drawer puts one line on a key.
#include <string_view>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Drawing/RGBAColor.hpp"

namespace vazadar {

// Truncates to maxWidth with "…", records the rectangle in the thread's collector (and
// stops there while it measures), then draws with the soft text shadow (blur 3.5 x scale,
// 0.85 x textAlpha). Returns the drawn line's width.
double stampKeyTextLine(Canvas& canvas, std::string_view text, double x, double baseline, double maxWidth,
                        const FontRef& font, RGBAColor color, double textAlpha);

// The same without a shadow.
double stampKeyTextLineUnshadowed(Canvas& canvas, std::string_view text, double x, double baseline, double maxWidth,
                                  const FontRef& font, RGBAColor color);

// Typographic width of a line as the stamp would draw it at the canvas's scale (untruncated).
double keyTextWidth(Canvas& canvas, std::string_view text, const FontRef& font, RGBAColor color);

// Whether drawers on this canvas use the line cache (native keypad scale).
bool usesLineCache(const Canvas& canvas);

}  // namespace vazadar
