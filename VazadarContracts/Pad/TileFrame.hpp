#pragma once
// One tile's rectangle (x, y, width, height), origin top left; points or pixels by context.
// scaled() and pixelSize() are the one conversion from points to pixels for every caller.
#include <cmath>
#include <cstdint>
#include <utility>

#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar {

struct TileFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // Every coordinate times the scale, unrounded.
    TileFrame scaled(double scale) const { return {x * scale, y * scale, width * scale, height * scale}; }
    // Width and height times the scale, each rounded half away from zero; (0, 0) when not finite.
    std::pair<int64_t, int64_t> pixelSize(double scale) const {
        auto px = [scale](double v) { return checkedIntegerCast<int64_t>(std::round(v * scale)); };
        auto w = px(width), h = px(height);
        if (!w || !h) return {0, 0};
        return {*w, *h};
    }

    bool operator==(const TileFrame&) const = default;
};

}  // namespace vazadar
