#include "Vazadar/VazadarUI/Settings/Pictures/LayerBlur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vazadar::pictures {

namespace {

// Widths of three boxes whose succession has the standard deviation `sigma`.
std::array<int, 3> boxWidths(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3 * 3) / (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::array<int, 3> widths{};
    for (int i = 0; i < 3; ++i) widths[size_t(i)] = i < smaller ? lower : upper;
    return widths;
}

// One box pass over `count` pixels `stride` words apart, from `in` into the packed `out`.
void boxLine(const uint32_t* in, uint32_t* out, int count, int stride, int radius) {
    const double scale = 1.0 / (2 * radius + 1);
    std::array<int64_t, 4> sums{};
    auto add = [&](int index, int sign) {
        if (index < 0 || index >= count) return;
        const uint32_t p = in[size_t(index) * size_t(stride)];
        for (int c = 0; c < 4; ++c) sums[size_t(c)] += sign * int64_t((p >> (8 * c)) & 0xFF);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < count; ++i) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c) {
            const auto v = uint32_t(std::clamp<int64_t>(std::llround(double(sums[size_t(c)]) * scale), 0, 255));
            p |= v << (8 * c);
        }
        out[i] = p;
        add(i + radius + 1, 1);
        add(i - radius, -1);
    }
}

}  // namespace

void LayerBlur::apply(QImage& layer, double sigma) {
    if (sigma < 0.5 || layer.isNull()) return;
    if (layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = layer.width(), height = layer.height();
    const int stride = int(layer.bytesPerLine() / 4);
    auto* pixels = reinterpret_cast<uint32_t*>(layer.bits());
    std::vector<uint32_t> line(size_t(std::max(width, height)));
    for (int box : boxWidths(sigma)) {
        const int radius = (box - 1) / 2;
        if (radius < 1) continue;
        for (int y = 0; y < height; ++y) {
            uint32_t* row = pixels + size_t(y) * size_t(stride);
            boxLine(row, line.data(), width, 1, radius);
            std::copy(line.begin(), line.begin() + width, row);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(pixels + x, line.data(), height, stride, radius);
            for (int y = 0; y < height; ++y) pixels[size_t(y) * size_t(stride) + size_t(x)] = line[size_t(y)];
        }
    }
}

}  // namespace vazadar::pictures
