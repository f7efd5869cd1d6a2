#pragma once
// OKLab / OKLCH colour math, WCAG contrast and colour-vision-deficiency differences.
// Colours are 0xRRGGBB. Built with -ffp-contract=off so results are identical everywhere.
#include <array>
#include <cstdint>

namespace vazadar {

struct LinearRGB {
    double r = 0;
    double g = 0;
    double b = 0;
    bool operator==(const LinearRGB&) const = default;
};

struct LabColour {
    double L = 0;
    double a = 0;
    double b = 0;
    bool operator==(const LabColour&) const = default;
};

struct LCHColour {
    double L = 0;
    double C = 0;
    double h = 0;  // degrees, 0 (inclusive) to 360 (exclusive)
    bool operator==(const LCHColour&) const = default;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

enum class ColourDeficiency { deuteranomaly, protanomaly };

struct OKLab {
    static constexpr double pi = 3.141592653589793;

    static LinearRGB srgbToLinear(uint32_t colour);
    static LabColour linearToOKLab(double r, double g, double b);
    static LabColour linearToOKLab(const LinearRGB& rgb) { return linearToOKLab(rgb.r, rgb.g, rgb.b); }
    // May lie outside 0...1.
    static LinearRGB oklchToLinear(double L, double C, double hueDegrees);
    static LinearRGB oklabToLinear(double L, double a, double b);

    static LabColour oklab(uint32_t colour) { return linearToOKLab(srgbToLinear(colour)); }
    // Chroma and hue (degrees, plus 360 when negative) of a colour.
    static LCHColour oklch(uint32_t colour);
    static double chroma(const LabColour& lab);
    static double hue(const LabColour& lab);

    // Every component within -1e-7...1+1e-7.
    static bool inGamut(const LinearRGB& rgb);
    // C unchanged when in gamut, else 30 rounds of bisection below C.
    static double maxInGamutChroma(double L, double C, double hueDegrees);

    static uint8_t linearToSRGBByte(double component);
    static uint32_t pack(uint8_t r, uint8_t g, uint8_t b) {
        return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    }
    static uint32_t linearToColour(const LinearRGB& rgb);
    // (L, C, h) to sRGB bytes, without any gamut fitting beyond the byte clamp.
    static uint32_t oklchToColour(double L, double C, double hueDegrees) {
        return linearToColour(oklchToLinear(L, C, hueDegrees));
    }

    static double relativeLuminance(uint32_t colour);
    static double contrastRatio(double luminanceA, double luminanceB);
    static double deltaE(uint32_t x, uint32_t y);

    // Machado, Oliveira and Fernandes (2009), severity 1.0.
    static const Matrix3& deuteranomalyMatrix();
    static const Matrix3& protanomalyMatrix();
    static const Matrix3& matrix(ColourDeficiency deficiency);
    static LabColour cvdSimulatedOKLab(uint32_t colour, const Matrix3& matrix);
    static double cvdDeltaE(uint32_t x, uint32_t y, ColourDeficiency deficiency);

    // Signed angle from `from` to `to`, -180 (inclusive) to 180 (exclusive).
    static double signedHueDistance(double from, double to);
    // fmod that lands in 0 (inclusive) to 360 (exclusive).
    static double normalizedHue(double degrees);
};

}  // namespace vazadar
