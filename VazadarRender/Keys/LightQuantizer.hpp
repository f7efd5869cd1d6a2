#pragma once
// Linear light to dithered 8-bit sRGB key pixels.
#include <cstdint>

namespace vazadar {

struct Quad {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Quad&) const = default;
};

class DitherPattern;

// Linear light to dithered B,G,R,X pixels (Cairo RGB24 words 0xFFRRGGBB); the background
// stays exactly 0xFF0B0908. A pattern of the same seed that covers the square supplies the
// dither offsets instead of computing them.
void quantizeLight(const Quad* light, int64_t stride, int64_t x, int64_t y, int64_t count, uint32_t seed,
                   uint32_t* out, const DitherPattern* pattern = nullptr);
// The same for `rows` rows of `count` pixels, written `outStride` pixels apart.
void quantizeLightRows(const Quad* light, int64_t stride, int64_t x, int64_t y, int64_t count, int64_t rows,
                       uint32_t seed, uint32_t* out, int64_t outStride, const DitherPattern* pattern = nullptr);
// The dither offsets in [-1, 1] of `count` pixels from (x, y) along a row, before the
// quantiser scales them down in dark pixels.
void ditherOffsets(uint32_t seed, int64_t x, int64_t y, int64_t count, float* out);
inline constexpr uint32_t backgroundPixel = 0xFF0B0908u;

// The byte floor(255 * sRGB(v) + z + 0.5), clamped to 0...255, for a dither offset z in [-1, 1].
int quantizedByte(float v, float z);

}  // namespace vazadar
