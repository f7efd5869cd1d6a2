#pragma once
// What the six focus text tiles draw: lines with baselines and opacities, and a caret.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct KeyMemory;
struct PhaseText;
struct SessionSnapshot;
struct GridLine;

struct FocusRowsLayout {
    struct Line {
        std::string text;
        double base = 0;
        double alpha = 1;
        bool newest = false;
        bool operator==(const Line&) const = default;
    };
    struct Tile {
        std::vector<Line> lines;
        bool bottomRow = false;
        std::optional<double> caretX;
        double caretY = 0;
        double caretAlpha = 1;
        bool dimOlder = false;
        bool operator==(const Tile&) const = default;
    };
    std::vector<Tile> tiles;
    float band = 0;
    int64_t visualLines = 0;
    bool settled = false;
    bool operator==(const FocusRowsLayout&) const = default;

    // The six text tiles of a focus session at `now`: streaming, settling or final text,
    // or a pending request.
    static FocusRowsLayout make(const SessionSnapshot& session, const KeyMemory& memory, bool bottomRow, double now,
                                double textSpeed, double row3Since, double charWidth);
    static FocusRowsLayout build(const std::vector<GridLine>& pieces, bool bottomRow, bool caret,
                                 const std::optional<std::vector<int64_t>>& fadeLines, double scroll, double band,
                                 double charWidth);
    static float bandProgress(const PhaseText& phase, double t, double speed);
};

inline void hashInto(Hasher& h, const FocusRowsLayout::Line& line) {
    h.combineAll(line.text, line.base, line.alpha, line.newest);
}
inline void hashInto(Hasher& h, const FocusRowsLayout::Tile& tile) {
    h.combineAll(tile.lines, tile.bottomRow, tile.caretX, tile.caretY, tile.caretAlpha, tile.dimOlder);
}
inline void hashInto(Hasher& h, const FocusRowsLayout& layout) {
    h.combineAll(layout.tiles, layout.band, layout.visualLines, layout.settled);
}

}  // namespace vazadar
