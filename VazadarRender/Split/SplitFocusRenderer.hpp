#pragma once
// The split focus view drawn piece by piece into opaque images: the request card with its
// scrolled body and the back button. Lengths are points times the call's scale; the Parts'
// y-up positions are converted to Cairo's y-down at each drawing step.
#include <cairo.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Palette/Appearance.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"
#include "VazadarRender/Text/Font.hpp"
#include "VazadarRender/Text/TextLine.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarContracts/Pad/DemoLoopClock.hpp"
#include "VazadarRender/Tiles/SplitHeaderContent.hpp"
#include "VazadarRender/Tiles/SplitPalette.hpp"
#include "VazadarRender/Tiles/SplitRequestContent.hpp"
#include "VazadarRender/Tiles/SplitTargetContent.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

class SplitFocusRenderer {
public:
    SplitFocusRenderer();

    Appearance appearance = Appearance::standard();

    const std::optional<TypefacePreset>& typeface() const { return tiles_.typeface(); }
    void setTypeface(std::optional<TypefacePreset> typeface) { tiles_.setTypeface(typeface); }

    // Facts of the last drawn request card.
    bool lastRequestClipped() const { return lastClipped_; }
    int64_t lastRequestRows() const { return lastRows_; }
    double lastRequestMaxScroll() const { return lastMaxScroll_; }
    bool lastRequestTopFade() const { return lastTopFade_; }
    bool lastRequestBottomFade() const { return lastBottomFade_; }

    // The request card scrolled by `scroll` pixels (RGB24), or none for an empty size.
    TileImage request(const SplitRequestContent& content, int64_t width, int64_t height, double scale, double scroll);
    // How far that card's body can scroll; what `request` records when scrolled.
    double requestScrollMax(const SplitRequestContent& content, int64_t width, int64_t height, double scale);
    TileImage back(const std::optional<AgentKind>& agent, int64_t width, int64_t height, double scale);
    // The header band: backdrop, halo, orb lens or character, title, second line, waiting pill
    // and timer.
    TileImage header(const SplitHeaderContent& content, int64_t width, int64_t height, double scale,
                     const TileImage& wash, double time, const TileImage& orb,
                     const std::optional<DemoLoopClock>& clock);
    struct CharacterPlacement {
        RectF square;  // where the 120-unit scene is drawn (y down)
        double trailingX = 0;
    };
    // The character's ink fitted to the square's height, its left edge on the square's.
    static std::optional<CharacterPlacement> characterPlacement(std::string_view name, const RectF& square);
    // The orb's middle drawn as a round lens whose near-background pixels fade out.
    static void drawOrbLens(const TileImage& orb, cairo_t* target, const RectF& rect);
    // One deny, allow, send or option button.
    TileImage target(const SplitTargetContent& content, const std::optional<AgentKind>& agent, int64_t width,
                     int64_t height, double scale);

    SplitPalette palette(const std::optional<AgentKind>& agent);
    FontRef font(bool mono, double size, double weight) const;
    // The text cut at the end with "…" to max(width, 1); an empty text gives an empty line.
    static TextLineRef truncatedLine(const std::string& text, const FontRef& font, uint32_t colour, double width);
    // Paragraph by paragraph (blank ones skipped), at most maxLines; the last allowed line
    // takes the paragraph's rest, truncated.
    static std::vector<TextLineRef> wrappedLines(const std::string& text, const FontRef& font, uint32_t colour,
                                                 int64_t maxLines, double width);
    // Lines the text breaks into, counted up to limit + 1.
    static int64_t naturalLineCount(const std::string& text, const FontRef& font, double width, int64_t limit);

    static constexpr int64_t unbounded = std::numeric_limits<int64_t>::max();
    static constexpr int64_t sideLimit = tileImageLimit;
    static constexpr double headerFigurePoints = 44;
    static constexpr double headerInsetPoints = 4;
    static constexpr double headerHeightPoints = 48;

    // A new opaque canvas, or none.
    static TileImage makeCanvas(int64_t width, int64_t height, uint32_t fill);

private:
    void renderOptionTarget(const SplitTargetContent& content, const SplitPalette& palette, cairo_t* cr, double width,
                            double height, double scale) const;
    void renderActionTarget(const SplitTargetContent& content, const SplitPalette& palette, cairo_t* cr, double width,
                            double height, double scale) const;
    struct BodyFrame {
        double top = 0, bottom = 0, visible = 1, textWidth = 0;
    };
    struct BodyLayout {
        std::vector<TextLineRef> lines;  // what is drawn
        double step = 0;
        double firstTop = 0;  // from the body top, before the shift
        double maxScroll = 0;
        double recordedMaxScroll = 0;
        double shift = 0;
        bool more = false;
        bool clip = false;
        FontRef font;
    };
    BodyFrame frameOf(const SplitRequestContent& content, int64_t width, int64_t height, double scale) const;
    BodyLayout layoutBody(const SplitRequestContent& content, const BodyFrame& frame, double scale, double offset,
                          uint32_t ink) const;

    DetailTileRenderer tiles_;
    bool lastClipped_ = false;
    int64_t lastRows_ = 0;
    double lastMaxScroll_ = 0;
    bool lastTopFade_ = false;
    bool lastBottomFade_ = false;
};

}  // namespace vazadar
