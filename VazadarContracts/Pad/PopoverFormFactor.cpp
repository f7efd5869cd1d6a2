#include "VazadarContracts/Pad/PopoverFormFactor.hpp"

namespace vazadar {

namespace {

constexpr double gap = 6;
constexpr double hubStripHeight = 64;

struct Shape {
    double tileWidth, tileHeight;
    int64_t columns;
};

Shape shapeOf(PopoverFormFactor f) {
    switch (f) {
        case PopoverFormFactor::keypad: return {192, 104, 3};
        case PopoverFormFactor::portrait: return {192, 104, 2};
        case PopoverFormFactor::landscape: return {142.5, 128, 4};
        case PopoverFormFactor::list: return {390, 72, 1};
    }
    return {192, 104, 3};
}

}  // namespace

std::pair<double, double> canvasMetrics(PopoverFormFactor f) {
    const Shape s = shapeOf(f);
    const int64_t tiles = f == PopoverFormFactor::keypad ? 9 : 8;
    const int64_t rows = tiles / s.columns;
    return {s.tileWidth * double(s.columns) + double(s.columns - 1) * gap,
            s.tileHeight * double(rows) + double(rows - 1) * gap};
}

TileFrame tileFrame(PopoverFormFactor f, int64_t key) {
    if (key < 0 || key > 8) return {};
    const Shape s = shapeOf(f);
    if (key == 8 && f != PopoverFormFactor::keypad) {
        auto [width, height] = canvasMetrics(f);
        return {0, height + gap, width, hubStripHeight};
    }
    return {double(key % s.columns) * (s.tileWidth + gap), double(key / s.columns) * (s.tileHeight + gap), s.tileWidth,
            s.tileHeight};
}

std::pair<int64_t, int64_t> tilePixelSize(PopoverFormFactor f, int64_t key, double scale) {
    return tileFrame(f, key).pixelSize(scale);
}

double panelWidth(PopoverFormFactor f) { return canvasMetrics(f).first + 14; }

std::array<TileFrame, 9> tileFrames(PopoverFormFactor f, double scale) {
    const TileFrame origin = tileFrame(f, 0);
    std::array<TileFrame, 9> frames;
    for (int64_t key = 0; key < 9; ++key) {
        TileFrame frame = tileFrame(f, key);
        frame.x -= origin.x;
        frame.y -= origin.y;
        frames[key] = frame.scaled(scale);
    }
    return frames;
}

}  // namespace vazadar
