#pragma once
// Colours in linear light and the piecewise colour ramps an orb's light runs through.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vazadar {

struct LinearRGB {
    float r = 0, g = 0, b = 0;
    bool operator==(const LinearRGB&) const = default;
    LinearRGB operator+(const LinearRGB& o) const { return {r + o.r, g + o.g, b + o.b}; }
    LinearRGB operator-(const LinearRGB& o) const { return {r - o.r, g - o.g, b - o.b}; }
    LinearRGB operator*(float s) const { return {r * s, g * s, b * s}; }
};

inline float luminance(const LinearRGB& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// 0xRRGGBB to linear light.
LinearRGB srgbToLinear(uint32_t rgb);
// One linear channel to an 8-bit sRGB value, rounded and clamped.
int linearToSRGB8(float v);
// The fixed base colour every ramp starts from: 0x0B0908 in linear light.
const LinearRGB& orbBaseColor();
// The key background in linear light (same value).
inline constexpr LinearRGB linearKeyBackground{0.0033465356f, 0.0027317430f, 0.0024282159f};

// The colour scaled (in linear light, from the base colour) to the mean luminance offset
// of `set`; unchanged for an empty set or a colour without luminance above the base.
uint32_t matchedLuminance(uint32_t rgb, const std::vector<uint32_t>& set);

class RampTable;

struct PhoneOrbRamp {
    std::vector<float> positions;
    std::vector<LinearRGB> colors;
    std::vector<float> workingPositions;
    std::vector<float> workingLuminances;
    bool operator==(const PhoneOrbRamp&) const = default;
};

class Ramp {
public:
    // Stops: (position, 0xRRGGBB), in the given order after the implicit base stop.
    Ramp(const std::vector<std::pair<float, uint32_t>>& stops, const std::vector<const Ramp*>& working = {});

    int count = 0;
    std::vector<float> pos;
    std::vector<LinearRGB> col;
    std::vector<float> width;
    std::vector<LinearRGB> delta;
    std::vector<std::pair<float, float>> workingStops;  // (position, luminance)
    bool hasWorkingStops = false;

    // The colour at field value x (blend of linear and smoothstep inside a segment).
    LinearRGB color(float x) const {
        if (!(x > 0)) return col[0];
        const int n = count;
        if (n < 2) return col[n - 1];
        const float* p = pos.data();
        for (int k = 1; k < n; ++k) {
            if (x < p[k]) {
                float u = (x - p[k - 1]) / width[k];
                float e = 0.65f * u + 0.35f * (u * u * (3.0f - 2.0f * u));
                const LinearRGB& a = col[k - 1];
                const LinearRGB& d = delta[k];
                return {a.r + d.r * e, a.g + d.g * e, a.b + d.b * e};
            }
        }
        return col[n - 1];
    }
    // Four values at once, same results.
    std::array<LinearRGB, 4> sample(const std::array<float, 4>& xs) const;
    // The colour at x with the working-stop luminance match applied.
    LinearRGB matchedColor(float x) const;

    PhoneOrbRamp phoneOrbRamp() const;
    // matchedColor sampled for per-pixel use (built on first use).
    const RampTable& table() const;

private:
    mutable std::once_flag tableOnce_;
    mutable std::shared_ptr<const RampTable> table_;
    mutable std::once_flag phoneOnce_;
    mutable std::optional<PhoneOrbRamp> cachedPhoneOrbRamp_;
};

// The six colours of a character scene for one state.
struct CharacterRamp {
    uint32_t deep = 0, dark = 0, mid = 0, light = 0, hi = 0, accent = 0;
    bool operator==(const CharacterRamp&) const = default;
};

}  // namespace vazadar
