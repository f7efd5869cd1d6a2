#pragma once
// Lays one tile text out at a pixel size in a look: the title, the status row with its timer,
// body lines flowing around the picture mark, the globe and the exit line; and draws the
// resulting operations. Uses its renderer's palettes, fonts and picture marks. Y down.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Text/TextLine.hpp"
#include "VazadarRender/Tiles/DetailTileText.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

class DetailTileRenderer;

// The phone look: proportional text for large tiles; the keypad look: fixed pitch, key metrics.
enum class TileLook { phone, keypad };

class TileTextLayout {
public:
    using Look = TileLook;

    struct Metrics {
        double pad = 0, title = 0, state = 0, body = 0, lineGap = 1;
        int maxBodyLines = 0;
    };

    struct TextStyle {
        Metrics m;
        int W = 0, H = 0;
        RGBAColor textColor, accent, halo;
        double blur = 0;
        RGBAColor dim;
        FontRef name, state, body;
        RGBAColor nameColor, timerColor, bodyColor;
        FontRef timer;
        Look look = Look::phone;
    };

    struct TextOp {
        enum class Kind { line, icon, remote, monogram };
        Kind kind = Kind::line;
        TextLineRef line;  // line, monogram
        PointF point;      // line, monogram: the baseline's left end
        TileImage icon;    // icon
        RectF rect;        // icon, remote
        RGBAColor color;   // remote
    };

    struct TextLayout {
        std::vector<TextOp> ops;
        size_t rowBegin = 0, rowEnd = 0;  // the status row's operations; empty on wide tiles
        double rowTop = 0;
        double next = 0;
        bool moved = false;
        double titleBottom = 0;
        std::optional<RectF> markReach;
        std::optional<RectF> markRect;
        bool hasRow() const { return rowEnd > rowBegin; }
    };

    struct StatusRow {
        bool moved = false;
        double bottom = 0;
    };

    struct ExitSize {
        double exit = 0, body = 0, state = 0;
    };

    explicit TileTextLayout(DetailTileRenderer& renderer) : renderer_(renderer) {}

    TextStyle textStyle(const DetailTileText& text, int width, int height, Look look);
    TextLayout layout(const DetailTileText& text, const TextStyle& style, int width, int height);
    // Appends the status row at `top` (non-wide tiles); may move the timer into the lines.
    StatusRow statusRow(const DetailTileText& text, std::vector<std::string>& lines, const TextStyle& style,
                        std::vector<TextOp>& ops, double top);
    // Draws the operations; a measuring collector on the thread records line rectangles instead.
    static void draw(const std::vector<TextOp>& ops, Canvas& canvas);
    static TextLineRef truncatedLine(const TextLineRef& line, double width);
    // Per operation, the area its halo can touch.
    static std::vector<RectF> reachOf(const std::vector<TextOp>& ops, double blur);

    ExitSize lastExitSize() const { return lastExitSize_; }

private:
    DetailTileRenderer& renderer_;
    ExitSize lastExitSize_;
};

}  // namespace vazadar
