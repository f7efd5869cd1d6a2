#include "VazadarRender/Character/TextKeepOut.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box clamped(const Box& to) const {
        return Box{std::max(x0, to.x0), std::max(y0, to.y0), std::min(x1, to.x1), std::min(y1, to.y1)};
    }
};

int toPixel(double v) {
    if (!(v > -1e6)) return -1000000;
    if (v > 1e6) return 1000000;
    return static_cast<int>(v);
}

}  // namespace

void tentBlur(const uint8_t* source, uint8_t* destination, uint8_t* scratch, int width, int height, int channels,
              int radius) {
    const int r = std::max(radius, 0);
    const int total = (r + 1) * (r + 1);
    const int half = total / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int o = -r; o <= r; ++o) {
                    int xx = std::clamp(x + o, 0, width - 1);
                    sum += (r + 1 - std::abs(o)) * source[(y * width + xx) * channels + c];
                }
                scratch[(y * width + x) * channels + c] = static_cast<uint8_t>((sum + half) / total);
            }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int o = -r; o <= r; ++o) {
                    int yy = std::clamp(y + o, 0, height - 1);
                    sum += (r + 1 - std::abs(o)) * scratch[(yy * width + x) * channels + c];
                }
                destination[(y * width + x) * channels + c] = static_cast<uint8_t>((sum + half) / total);
            }
}

void quietBehindText(uint8_t* pixels, int stride, int pixelSide, const std::vector<RectF>& textRects,
                     const SceneRect& sceneBounds) {
    if (textRects.empty() || !pixels || pixelSide <= 0 || sceneBounds.null) return;
    const int g = std::max(static_cast<int>(std::round(pixelSide / static_cast<double>(KeypadGeometry::keySize))), 1);
    // The union of the text, within the character's bounds grown by 4 units.
    double ux0 = INFINITY, uy0 = INFINITY, ux1 = -INFINITY, uy1 = -INFINITY;
    for (const auto& r : textRects) {
        ux0 = std::min(ux0, r.minX()), uy0 = std::min(uy0, r.minY());
        ux1 = std::max(ux1, r.maxX()), uy1 = std::max(uy1, r.maxY());
    }
    ux0 = std::max(ux0, sceneBounds.x - 4), uy0 = std::max(uy0, sceneBounds.y - 4);
    ux1 = std::min(ux1, sceneBounds.x + sceneBounds.width + 4), uy1 = std::min(uy1, sceneBounds.y + sceneBounds.height + 4);
    if (!(ux1 > ux0) || !(uy1 > uy0)) return;
    const double grow = 2.0 * g + 2;
    ux0 -= grow, uy0 -= grow, ux1 += grow, uy1 += grow;
    const double t = pixelSide / 120.0;
    Box work{std::max(toPixel(std::floor(t * ux0)), 0), std::max(toPixel(std::floor(t * uy0)), 0),
             std::min(toPixel(std::ceil(t * ux1)), pixelSide), std::min(toPixel(std::ceil(t * uy1)), pixelSide)};
    if (work.empty()) return;
    std::vector<Box> boxes;
    for (const auto& r : textRects) {
        Box b{toPixel(std::floor(t * r.minX() - g)), toPixel(std::floor(t * r.minY() - g)),
              toPixel(std::ceil(t * r.maxX() + g)), toPixel(std::ceil(t * r.maxY() + g))};
        b = b.clamped(work);
        if (!b.empty()) boxes.push_back(b);
    }
    auto alpha = [&](int x, int y) { return pixels[y * stride + x * 4 + 3]; };
    bool trigger = false;
    for (const auto& b : boxes) {
        for (int y = b.y0; y < b.y1 && !trigger; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (alpha(x, y) >= 128) {
                    trigger = true;
                    break;
                }
        if (trigger) break;
    }
    if (!trigger) return;
    Box ink{pixelSide, pixelSide, -1, -1};
    for (const auto& b0 : boxes) {
        Box b = Box{b0.x0 - g, b0.y0 - g, b0.x1 + g, b0.y1 + g}.clamped(work);
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (alpha(x, y) != 0) {
                    ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
                    ink.x1 = std::max(ink.x1, x + 1), ink.y1 = std::max(ink.y1, y + 1);
                }
    }
    if (ink.empty()) return;
    Box region = Box{ink.x0 - g, ink.y0 - g, ink.x1 + g, ink.y1 + g}.clamped(work);
    const int w = region.x1 - region.x0, h = region.y1 - region.y0;
    if (w < 1 || h < 1) return;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<uint8_t> hard(n, 0), maskScratch(n, 0), soft(n, 0);
    std::vector<uint8_t> copy(n * 4, 0), pixelScratch(n * 4, 0), blurred(n * 4, 0);
    for (const auto& b0 : boxes) {
        Box b = b0.clamped(region);
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) hard[(y - region.y0) * w + (x - region.x0)] = 255;
    }
    tentBlur(hard.data(), soft.data(), maskScratch.data(), w, h, 1, g);
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels + (region.y0 + y) * stride + region.x0 * 4, w * 4, copy.data() + y * w * 4);
    tentBlur(copy.data(), blurred.data(), pixelScratch.data(), w, h, 4, g);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int N = soft[y * w + x];
            if (N == 0) continue;
            const uint8_t* o = copy.data() + (y * w + x) * 4;
            const uint8_t* b = blurred.data() + (y * w + x) * 4;
            int oA = o[3], bA = b[3];
            int A = std::min(std::max(bA * 4 / 5, oA * 11 / 20), oA);
            int P = bA > 0 ? A * 256 / bA : 0;
            int M = 255 - N;
            uint8_t* out = pixels + (region.y0 + y) * stride + (region.x0 + x) * 4;
            for (int c = 0; c < 3; ++c) {
                int cc = std::min(P * b[c] / 256, static_cast<int>(o[c]));
                out[c] = static_cast<uint8_t>((M * o[c] + N * cc + 127) / 255);
            }
            out[3] = static_cast<uint8_t>((M * oA + N * A + 127) / 255);
        }
}

}  // namespace vazadar
