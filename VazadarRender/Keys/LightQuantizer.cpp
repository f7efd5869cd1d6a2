#include "VazadarRender/Keys/LightQuantizer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "VazadarRender/Keys/DitherPattern.hpp"
#include "VazadarRender/Keys/LightMath.hpp"
#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

namespace {

// The vector helpers are static and always inlined into their callers (the AVX2 clone among
// them), so no vector ever crosses a call boundary whose ABI could differ.
#pragma GCC diagnostic ignored "-Wpsabi"
#define VAZADAR_VECTOR_INLINE [[gnu::always_inline]] inline

using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));

float srgbEncode(float v) {
    if (!(v > 0)) v = 0;
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

int exactByte(float v, float z) {
    float q = 255.0f * srgbEncode(v) + z + 0.5f;
    q = std::min(std::max(q, 0.0f), 255.0f);
    return static_cast<int>(q);
}

VAZADAR_VECTOR_INLINE Float8 asFloat(Int8 i) {
    Float8 f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

VAZADAR_VECTOR_INLINE Int8 asInt(Float8 f) {
    Int8 i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// 255 x (1.055 v^(5/12) - 0.055) for v in (2^-9, 4): a series in the mantissa times a scale per
// octave. For every float v in (0.0031308, 4) it lies within powerError of the float the exact
// path computes (checked over all of them); just below 4 it is 465.3.
constexpr float powerError = 2.5e-4f;

VAZADAR_VECTOR_INLINE Float8 encodePower(Float8 v) {
    // 255 x 1.055 x 2^(5e/12) for octaves e = -9...6.
    const Float8 lowScale = {19.995402757100436f, 26.69066050035905f, 35.62775737000118f, 47.55735045217774f,
                             63.48144674229814f,  84.73756511199205f, 113.11107905681526f, 150.98517627321453f};
    const Float8 highScale = {201.5410306783746f, 269.025f,           359.1052917680935f,  479.3480552954095f,
                              639.852888227214f,  854.1011360114898f, 1140.0882358400377f, 1521.8352144696876f};
    const Int8 bits = asInt(v);
    const Int8 octave = (bits >> 23) - (127 - 9);
    const Float8 t = asFloat((bits & 0x7FFFFF) | 0x40000000) - 3.0f;  // 2m - 3 for the mantissa m in [1, 2)
    // m^(5/12), Chebyshev fit, relative error 2.5e-7.
    Float8 p = t * -4.205508959615705e-05f + 0.0001636075037416061f;
    p = p * t + -0.0006028343877495195f;
    p = p * t + 0.002803009362282806f;
    p = p * t + -0.01598871792864054f;
    p = p * t + 0.1644531192353907f;
    p = p * t + 1.184053587375209f;
    return __builtin_shuffle(lowScale, highScale, octave) * p - 14.025f;
}

VAZADAR_VECTOR_INLINE Float8 clampByte(Float8 q) {
    q = q < 0.0f ? Float8{} : q;  // std::max(q, 0.0f)
    return 255.0f < q ? Float8{} + 255.0f : q;
}

// The bytes floor(255 sRGB(v) + z + 0.5), clamped; lanes the power series cannot settle come
// back set in `unsure` (the toe is computed exactly).
VAZADAR_VECTOR_INLINE Int8 bytes8(Float8 v, Float8 z, Int8& unsure) {
    const Int8 toe = !(v > 0.0031308f);
    const Float8 vt = v > 0.0f ? v : Float8{};
    const Float8 qt = 255.0f * (12.92f * vt) + z + 0.5f;
    // Past 4 both paths give 255.
    const Float8 s = encodePower(toe ? Float8{} + 1.0f : v < 4.0f ? v : Float8{} + 3.9999998f);
    const Float8 lo = (s - powerError) + z + 0.5f;
    const Float8 hi = (s + powerError) + z + 0.5f;
    // The exact path rounds monotonically, so its byte lies between these two.
    const Int8 a = __builtin_convertvector(clampByte(toe ? qt : lo), Int8);
    const Int8 b = __builtin_convertvector(clampByte(toe ? qt : hi), Int8);
    unsure |= a != b;
    return a;
}

VAZADAR_VECTOR_INLINE Float8 load8(const float* p) {
    Float8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t finishHash(uint32_t h) {
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return (h ^ (h >> 15)) & 0xFFFFFFu;
}

}  // namespace

int quantizedByte(float v, float z) {
    Int8 unsure{};
    const Int8 b = bytes8(Float8{} + v, Float8{} + z, unsure);
    return unsure[0] ? exactByte(v, z) : b[0];
}

VAZADAR_LIGHT_LOOP void ditherOffsets(uint32_t seed, int64_t x, int64_t y, int64_t count, float* out) {
    const uint32_t Y = static_cast<uint32_t>(y);
    const uint32_t ha = (seed * 0x9635663Eu) ^ (Y * 0xD8163841u);
    const uint32_t hb = (Y * 0xD8163841u) ^ (seed * 0x9635663Eu + 0xCB1AB31Fu);
    for (int64_t j = 0; j < count; ++j) {
        uint32_t X = static_cast<uint32_t>(x + j) * 0x8DA6B343u;
        // Hashes are 24-bit, so the signed conversion is exact.
        float u1 = static_cast<float>(static_cast<int32_t>(finishHash(ha ^ X))) / 16777215.0f;
        float u2 = static_cast<float>(static_cast<int32_t>(finishHash(hb ^ X))) / 16777215.0f;
        u1 = (2.0f * u1 - 1.0f) * 0.5f + 0.5f;
        u2 = (2.0f * u2 - 1.0f) * 0.5f + 0.5f;
        out[j] = u1 - u2;
    }
}

void quantizeLight(const Quad* light, int64_t stride, int64_t x, int64_t y, int64_t count, uint32_t seed,
                   uint32_t* out, const DitherPattern* pattern) {
    quantizeLightRows(light, stride, x, y, count, count, seed, out, count, pattern);
}

VAZADAR_LIGHT_LOOP void quantizeLightRows(const Quad* light, int64_t stride, int64_t x, int64_t y, int64_t count,
                                          int64_t rows, uint32_t seed, uint32_t* out, int64_t outStride,
                                          const DitherPattern* pattern) {
    if (count <= 0 || rows <= 0) return;
    const LinearRGB& bg = linearKeyBackground;
    const int64_t padded = (count + 7) / 8 * 8;
    const bool patterned = pattern && pattern->seed() == seed && x >= 0 && y >= 0 && x + count <= pattern->side() &&
                           y + rows <= pattern->side();
    // Per row: dither offsets, the three channels, the pixels and those the series left unsettled.
    std::vector<float> scratch(static_cast<size_t>(5 * padded), 0.0f);
    std::vector<uint32_t> pixels(static_cast<size_t>(padded));
    std::vector<int32_t> unsettled(static_cast<size_t>(padded));
    float* zs = scratch.data();
    float* rs = zs + padded;
    float* gs = rs + padded;
    float* bs = gs + padded;
    float* own = bs + padded;
    for (int64_t i = 0; i < rows; ++i) {
        const Quad* src = light + (y + i) * stride + x;
        uint32_t* dst = out + i * outStride;
        const float* raw = own;
        if (patterned) raw = pattern->row(y + i) + x;
        else ditherOffsets(seed, x, y + i, count, own);
        for (int64_t j = 0; j < count; ++j) {
            const float z = raw[j];
            const Quad& q = src[j];
            const float dr = q.r - bg.r, dg = q.g - bg.g, db = q.b - bg.b;
            const float m = dr < dg ? dg : dr;  // std::max, without taking references
            const float e = 400.0f * (m < db ? db : m);
            const float scaled = e * z;
            zs[j] = e < 1.0f ? scaled : z;
            rs[j] = q.r;
            gs[j] = q.g;
            bs[j] = q.b;
        }
        for (int64_t j = 0; j < padded; j += 8) {
            const Float8 z = load8(zs + j), r = load8(rs + j), g = load8(gs + j), b = load8(bs + j);
            Int8 unsure{};
            const Int8 R = bytes8(r, z, unsure);
            const Int8 G = bytes8(g, z, unsure);
            const Int8 B = bytes8(b, z, unsure);
            const Int8 background = (r == bg.r) & (g == bg.g) & (b == bg.b);
            const Int8 px = background ? Int8{} + static_cast<int32_t>(backgroundPixel)
                                       : static_cast<int32_t>(0xFF000000u) | (R << 16) | (G << 8) | B;
            std::memcpy(&pixels[j], &px, sizeof px);
            unsure &= ~background;
            std::memcpy(&unsettled[j], &unsure, sizeof unsure);
        }
        for (int64_t j = 0; j < count; ++j) {
            if (!unsettled[j]) continue;
            pixels[j] = 0xFF000000u | static_cast<uint32_t>(exactByte(rs[j], zs[j])) << 16 |
                        static_cast<uint32_t>(exactByte(gs[j], zs[j])) << 8 |
                        static_cast<uint32_t>(exactByte(bs[j], zs[j]));
        }
        std::copy(pixels.begin(), pixels.begin() + count, dst);
    }
}

}  // namespace vazadar
