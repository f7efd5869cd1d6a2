#pragma once
// The per-thread cache of single-line texts used by every text drawer and measurement of the
// render module.
#include <cstddef>
#include <string_view>

#include "VazadarRender/Drawing/RGBAColor.hpp"
#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Text/TextLine.hpp"

namespace vazadar {

namespace TextLines {

inline constexpr size_t capacity = 256;

// A line of text in a font and colour; with `cached`, from the calling thread's cache,
// which is emptied whole when a new line would make it exceed 256 entries.
TextLineRef line(std::string_view text, const FontRef& font, RGBAColor color, bool cached);

// Typographic width of a text set in opaque white through the cache.
double measuredWidth(std::string_view text, const FontRef& font);

// Number of entries in the calling thread's cache (0 before its first cached line).
size_t cachedCount();
// Empties the calling thread's cache.
void clearThreadCache();

}  // namespace TextLines

}  // namespace vazadar
