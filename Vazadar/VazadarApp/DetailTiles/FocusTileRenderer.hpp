#pragma once
// Draws the focus view's transcript tile (the session's heading over the newest transcript
// lines in light markdown, sized to fit and cut with "…") and single-colour placeholder JPEGs,
// and owns the fonts, palettes and wash the focus view shares. One thread at a time (the
// detail tile worker's queue). Sizes are pixels; internally y runs up from the bottom edge as
// in the layout rules, and is turned down only when drawing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/FocusRichLine.hpp"
#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "VazadarRender/Keys/FocusWashRenderer.hpp"
#include "VazadarRender/Tiles/DetailTileRenderer.hpp"
#include "VazadarRender/Tiles/FocusTileLine.hpp"

namespace vazadar {

class FocusTileRenderer {
public:
    using Line = FocusTileLine;

    struct Row {
        FocusRichText string;
        FocusRichLineRef line;
        double x = 0, ascent = 0, descent = 0, gap = 0;
        FocusRichLineRef marker;
        double markerX = 0;
        bool codeBand = false;
    };

    struct Transcript {
        std::string heading;
        std::vector<Line> lines;  // oldest first
        bool bottomAligned = false;
        std::optional<AgentKind> agent;
        SessionActivity activity = SessionActivity::idle;
        int width = 0, height = 0;
        double minSize = 24, maxSize = 44;
        double shrinkFloor = 22;
        int64_t minCharacters = 0;
        bool question = false;
        bool phone = false;
    };

    static constexpr size_t fontCapacity = 96;

    explicit FocusTileRenderer(std::function<int64_t()> fontRegistrationVersion = {});

    const Appearance& appearance() const { return appearance_; }
    void setAppearance(const Appearance& appearance);
    const std::optional<TypefacePreset>& typeface() const { return typeface_; }
    // A different typeface empties the font cache and reaches the palettes' renderer.
    void setTypeface(std::optional<TypefacePreset> typeface);

    DetailTileRenderer& palettes() { return palettes_; }
    FocusWashRenderer& wash() { return wash_; }

    FontRef font(bool mono, bool italic, double size, double weight);
    // An image filled with the colour; nothing for a size below 1 or above the tile limit.
    static TileImage makeContext(int width, int height, uint32_t background);

    // The largest size from 64 down to 16 at which the sample paragraph averages at least
    // `minCharacters` per full line at the width; 16 when none does. Measured once per key.
    double minimumTextSize(int64_t minCharacters, int width);

    std::vector<Row> layoutRows(const std::vector<Line>& lines, const OrbPalette& palette, double size, double margin,
                                double width);
    static double rowsHeight(const std::vector<Row>& rows);

    TileImage renderTranscript(const Transcript& transcript);
    // The focus pass's call: heading and activity from the content, question mode while the
    // session has a question, phone rules for a "phone:" target.
    TileImage renderTranscriptTile(const FocusContent& content, const std::vector<Line>& lines, bool bottomAligned,
                                   const std::optional<AgentKind>& agent, int width, int height, double minSize,
                                   double maxSize, const std::string& target);

    // A 16 × 16 JPEG in the agent palette's background; kept per colour.
    std::optional<std::vector<uint8_t>> placeholder(const std::optional<AgentKind>& agent);

    // What the latest transcript drawing chose and drew.
    double lastTextSize() const { return lastTextSize_; }
    const std::vector<size_t>& lastRowCharacters() const { return lastRowCharacters_; }
    const std::vector<std::string>& lastRowTexts() const { return lastRowTexts_; }
    size_t fontCount() const { return fontCache_.size(); }

private:
    Appearance appearance_ = Appearance::standard();
    std::optional<TypefacePreset> typeface_;
    DetailTileRenderer palettes_;
    FocusWashRenderer wash_;
    std::map<uint32_t, std::vector<uint8_t>> placeholders_;
    double lastTextSize_ = 0;
    std::vector<size_t> lastRowCharacters_;
    std::vector<std::string> lastRowTexts_;
    std::unordered_map<std::string, FontRef> fontCache_;
    std::map<std::pair<int64_t, int64_t>, double> minimumSizes_;  // (width, characters) for this typeface
};

}  // namespace vazadar
