#pragma once
// The streaming text of a session key: typed out in up to four rows, finished rows
// scrolling up and fading, with a block caret.
#include <optional>
#include <string>
#include <vector>

#include "VazadarRender/Drawing/Canvas.hpp"
#include "VazadarRender/Text/FontSet.hpp"
#include "VazadarRender/Orb/PaletteSet.hpp"
#include "VazadarRender/Text/PhaseText.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

struct TypewriterLayout {
    struct Row {
        std::string text;
        double base = 0;
        double alpha = 1;
        double x = 9;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    std::optional<RectF> caret;
    RectF clip{0, 24, KeypadGeometry::keySize, KeypadGeometry::keySize - 24};

    static TypewriterLayout make(const PhaseText& phase, const FontSet& fonts, bool markShown,
                                 std::optional<double> quietAlpha, double now, double speed);
};

void drawStreamText(const PhaseText& phase, Canvas& canvas, const FontSet& fonts, const PaletteSet& palette,
                    bool markShown, std::optional<double> quietAlpha, double now, double alpha, double speed);

}  // namespace vazadar
