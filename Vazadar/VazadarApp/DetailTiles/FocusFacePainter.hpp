#pragma once
// Draws one focus key face at the key's pixel size: the generic face (tint, hold bar, centred
// label and detail), the option face (numbered badge, wrapped label and detail, check mark)
// and the send face (hold ring, chevron or done disc beside the send key's title). Uses the
// focus tile renderer's fonts and palettes; one thread at a time.
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/DetailTiles/FocusRichLine.hpp"
#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"
#include "VazadarRender/Tiles/TileImage.hpp"

namespace vazadar {

class FocusTileRenderer;

class FocusFacePainter {
public:
    struct AnswerRow {
        FocusRichLineRef line;
        FocusRichText string;
        double ascent = 0, descent = 0;
    };
    struct IconMetrics {
        double cx = 0, cyFromTop = 0, radius = 0, ring = 0;
    };

    static constexpr uint32_t sendGreen = 0x2EB85C;
    static constexpr uint32_t nearBlack = 0x0B0908;

    explicit FocusFacePainter(FocusTileRenderer& renderer) : renderer_(renderer) {}

    // Nothing for a size below 1.
    TileImage renderFace(const FocusContent::Face& face, const std::optional<AgentKind>& agent, int width, int height);
    TileImage renderGenericFace(const FocusContent::Face& face, const OrbPalette& palette, int width, int height);
    TileImage renderOptionFace(const FocusContent::Face& face, const OrbPalette& palette, int width, int height);
    TileImage renderSendFace(const QuestionSendState& send, const OrbPalette& palette, int width, int height);

    std::vector<AnswerRow> wrapAnswerRows(const std::string& text, const FontRef& font, RGBAColor colour,
                                          double width);
    static IconMetrics sendIconMetrics(int width, int height);
    // The send face's title size for a face height and icon radius.
    static double sendTitleSize(double height, double radius);

private:
    FocusTileRenderer& renderer_;
};

}  // namespace vazadar
