#include "VazadarRender/Keys/LightQuantizer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "VazadarRender/Keys/LightMath.hpp"
#include "VazadarRender/Orb/Ramp.hpp"

namespace vazadar {

namespace {

float srgbEncode(float v) {
    if (!(v > 0)) v = 0;
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

int exactByte(float v, float z) {
    float q = 255.0f * srgbEncode(v) + z + 0.5f;
    q = std::min(std::max(q, 0.0f), 255.0f);
    return static_cast<int>(q);
}

// 255 x sRGB(v) on the power segment, as chords over cells of 1/256 of an octave (cells are
// the top 8 mantissa bits of v from 2^-9 up to 2). The curve is concave there, so it lies
// between a cell's chord and the chord raised by the cell's largest gap.
class EncodeChords {
public:
    static constexpr uint32_t firstBits = 118u << 23;  // 2^-9
    static constexpr uint32_t endBits = 128u << 23;    // 2
    static constexpr int shift = 15;
    static constexpr size_t cells = (endBits - firstBits) >> shift;
    // Float rounding of the chord here and of powf on the exact path.
    static constexpr float slack = 2e-4f;

    struct Cell {
        float start, slope, gap;
    };

    EncodeChords() : cells_(cells) {
        auto s = [](double v) { return 255.0 * (1.055 * std::pow(v, 1.0 / 2.4) - 0.055); };
        for (size_t i = 0; i < cells; ++i) {
            const double v0 = std::bit_cast<float>(static_cast<uint32_t>(firstBits + (i << shift)));
            const double v1 = std::bit_cast<float>(static_cast<uint32_t>(firstBits + ((i + 1) << shift)));
            const double slope = (s(v1) - s(v0)) / (v1 - v0);
            // Where the curve's slope equals the chord's, the gap is largest.
            const double at = std::pow(slope / (255.0 * 1.055 / 2.4), -2.4 / 1.4);
            const double gap = s(at) - (s(v0) + slope * (at - v0));
            cells_[i] = Cell{static_cast<float>(s(v0)), static_cast<float>(slope), static_cast<float>(gap) + 2 * slack};
        }
    }

    const Cell& cell(uint32_t bits) const { return cells_[(bits - firstBits) >> shift]; }

private:
    std::vector<Cell> cells_;
};

const EncodeChords& chords() {
    static const EncodeChords table;
    return table;
}

inline int quantByte(float v, float z, const EncodeChords& table) {
    if (v > 0.0031308f && v < 2.0f) {
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        const EncodeChords::Cell& c = table.cell(bits);
        const float start = std::bit_cast<float>(bits & ~((1u << EncodeChords::shift) - 1));
        const float lo = c.start + c.slope * (v - start) + z + (0.5f - EncodeChords::slack);
        const int a = static_cast<int>(std::min(lo, 255.0f));
        const int b = static_cast<int>(std::min(lo + c.gap, 255.0f));
        if (a == b) return a;
    }
    return exactByte(v, z);
}

uint32_t finishHash(uint32_t h) {
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return (h ^ (h >> 15)) & 0xFFFFFFu;
}

}  // namespace

int quantizedByte(float v, float z) { return quantByte(v, z, chords()); }

VAZADAR_LIGHT_LOOP void quantizeLight(const Quad* light, int64_t stride, int64_t x, int64_t y, int64_t count, uint32_t seed,
                   uint32_t* out) {
    const EncodeChords& table = chords();
    const LinearRGB& bg = linearKeyBackground;
    std::vector<float> dither(static_cast<size_t>(std::max<int64_t>(count, 0)));
    float* zs = dither.data();
    for (int64_t i = 0; i < count; ++i) {
        uint32_t Y = static_cast<uint32_t>(y + i);
        uint32_t ha = (seed * 0x9635663Eu) ^ (Y * 0xD8163841u);
        uint32_t hb = (Y * 0xD8163841u) ^ (seed * 0x9635663Eu + 0xCB1AB31Fu);
        const Quad* src = light + (y + i) * stride + x;
        uint32_t* dst = out + i * count;
        // The row's dither offsets first, in a loop without branches.
        for (int64_t j = 0; j < count; ++j) {
            uint32_t X = static_cast<uint32_t>(x + j) * 0x8DA6B343u;
            // Hashes are 24-bit, so the signed conversion is exact.
            float u1 = static_cast<float>(static_cast<int32_t>(finishHash(ha ^ X))) / 16777215.0f;
            float u2 = static_cast<float>(static_cast<int32_t>(finishHash(hb ^ X))) / 16777215.0f;
            u1 = (2.0f * u1 - 1.0f) * 0.5f + 0.5f;
            u2 = (2.0f * u2 - 1.0f) * 0.5f + 0.5f;
            const float z = u1 - u2;
            const Quad& q = src[j];
            const float dr = q.r - bg.r, dg = q.g - bg.g, db = q.b - bg.b;
            const float m = dr < dg ? dg : dr;  // std::max, without taking references
            const float e = 400.0f * (m < db ? db : m);
            const float scaled = e * z;
            zs[j] = e < 1.0f ? scaled : z;
        }
        for (int64_t j = 0; j < count; ++j) {
            const Quad& q = src[j];
            if (q.r == bg.r && q.g == bg.g && q.b == bg.b) {
                dst[j] = backgroundPixel;
                continue;
            }
            const float z = zs[j];
            uint32_t R = static_cast<uint32_t>(quantByte(q.r, z, table));
            uint32_t G = static_cast<uint32_t>(quantByte(q.g, z, table));
            uint32_t B = static_cast<uint32_t>(quantByte(q.b, z, table));
            dst[j] = 0xFF000000u | (R << 16) | (G << 8) | B;
        }
    }
}

}  // namespace vazadar
