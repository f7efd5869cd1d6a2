#pragma once
// Shared key text operations: the scrolling (marquee) line and three ways of wrapping.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/Font.hpp"

namespace vazadar {

// " – " drawn between two copies of a scrolling text.
inline constexpr std::string_view marqueeSeparator = " \xE2\x80\x93 ";

// One line that fits (a plain stamp, truncated) or scrolls with faded edges.
void drawMarqueeLine(std::string_view text, Canvas& canvas, const FontRef& font, uint32_t ink, double x,
                     double baseline, double maxWidth, double alpha, double elapsed, double speed, double demoPhase,
                     bool live);

// The two x positions of the text copies.
std::pair<double, double> marqueeOffsets(double x, double elapsed, double speed, double textWidth, double gapWidth);
std::pair<double, double> demoMarqueeOffsets(double x, double phase, double speed, double textWidth, double gapWidth);

// Lines of at most maxWidth points in the font (words split at spaces; long words cut).
std::vector<std::string> wrapLines(std::string_view text, const FontRef& font, double maxWidth);
// Lines of at most maxCharacters characters; at least one line.
std::vector<std::string> wrapLines(std::string_view text, long maxCharacters);

struct GridLine {
    std::string text;
    long offset = 0;  // character offset of the line's start in the wrapped text
    bool operator==(const GridLine&) const = default;
};
// Wrap for the fixed-advance text grid: break points after "/-_.:,=", hanging punctuation.
std::vector<GridLine> wrapGridLines(std::string_view text, long columns);
std::vector<std::string> wrapGridTexts(std::string_view text, long columns);

// Character (extended grapheme cluster) count.
long characterCount(std::string_view text);

}  // namespace vazadar
