#include "VazadarContracts/Palette/OKLab.hpp"

#include <cmath>

namespace vazadar {
namespace {

constexpr Matrix3 kDeuteranomaly{{
    {0.367322, 0.860646, -0.227968},
    {0.280085, 0.672501, 0.047413},
    {-0.011820, 0.042940, 0.968881},
}};

constexpr Matrix3 kProtanomaly{{
    {0.152286, 1.052583, -0.204868},
    {0.114503, 0.786281, 0.099216},
    {-0.003882, -0.048116, 1.051998},
}};

double channelToLinear(uint32_t byte) {
    const double c = static_cast<double>(byte) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double clamp01(double v) {
    if (v > 1) return 1;
    if (v < 0) return 0;
    return v;
}

double distance(const LabColour& x, const LabColour& y) {
    const double dL = x.L - y.L;
    const double da = x.a - y.a;
    const double db = x.b - y.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

}  // namespace

LinearRGB OKLab::srgbToLinear(uint32_t colour) {
    return LinearRGB{channelToLinear((colour >> 16) & 0xFF), channelToLinear((colour >> 8) & 0xFF),
                     channelToLinear(colour & 0xFF)};
}

LabColour OKLab::linearToOKLab(double r, double g, double b) {
    const double l = 0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b;
    const double m = 0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b;
    const double s = 0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b;
    const double l_ = std::cbrt(l);
    const double m_ = std::cbrt(m);
    const double s_ = std::cbrt(s);
    return LabColour{0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
                     1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
                     0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_};
}

LinearRGB OKLab::oklabToLinear(double L, double a, double b) {
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_;
    const double m = m_ * m_ * m_;
    const double s = s_ * s_ * s_;
    return LinearRGB{4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
                     -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
                     -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

LinearRGB OKLab::oklchToLinear(double L, double C, double hueDegrees) {
    const double radians = hueDegrees * pi / 180;
    return oklabToLinear(L, C * std::cos(radians), C * std::sin(radians));
}

double OKLab::chroma(const LabColour& lab) { return std::sqrt(lab.a * lab.a + lab.b * lab.b); }

double OKLab::hue(const LabColour& lab) {
    double h = std::atan2(lab.b, lab.a) * 180 / pi;
    if (h < 0) h += 360;
    return h;
}

LCHColour OKLab::oklch(uint32_t colour) {
    const LabColour lab = oklab(colour);
    return LCHColour{lab.L, chroma(lab), hue(lab)};
}

bool OKLab::inGamut(const LinearRGB& rgb) {
    constexpr double lo = -0.0000001;
    constexpr double hi = 1.0000001;
    return rgb.r >= lo && rgb.r <= hi && rgb.g >= lo && rgb.g <= hi && rgb.b >= lo && rgb.b <= hi;
}

double OKLab::maxInGamutChroma(double L, double C, double hueDegrees) {
    if (inGamut(oklchToLinear(L, C, hueDegrees))) return C;
    double lo = 0;
    double hi = C;
    for (int round = 0; round < 30; ++round) {
        const double mid = (lo + hi) / 2;
        if (inGamut(oklchToLinear(L, mid, hueDegrees))) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

uint8_t OKLab::linearToSRGBByte(double component) {
    if (std::isnan(component)) return 0;
    const double v = clamp01(component);
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    const double channel = std::round(encoded * 255);
    if (!(channel > 0)) return 0;
    if (channel >= 255) return 255;
    return static_cast<uint8_t>(channel);
}

uint32_t OKLab::linearToColour(const LinearRGB& rgb) {
    return pack(linearToSRGBByte(rgb.r), linearToSRGBByte(rgb.g), linearToSRGBByte(rgb.b));
}

double OKLab::relativeLuminance(uint32_t colour) {
    const LinearRGB rgb = srgbToLinear(colour);
    return 0.2126 * rgb.r + 0.7152 * rgb.g + 0.0722 * rgb.b;
}

double OKLab::contrastRatio(double luminanceA, double luminanceB) {
    const double brighter = luminanceA > luminanceB ? luminanceA : luminanceB;
    const double darker = luminanceA > luminanceB ? luminanceB : luminanceA;
    return (brighter + 0.05) / (darker + 0.05);
}

double OKLab::deltaE(uint32_t x, uint32_t y) { return 100 * distance(oklab(x), oklab(y)); }

const Matrix3& OKLab::deuteranomalyMatrix() { return kDeuteranomaly; }
const Matrix3& OKLab::protanomalyMatrix() { return kProtanomaly; }
const Matrix3& OKLab::matrix(ColourDeficiency deficiency) {
    return deficiency == ColourDeficiency::protanomaly ? kProtanomaly : kDeuteranomaly;
}

LabColour OKLab::cvdSimulatedOKLab(uint32_t colour, const Matrix3& m) {
    const LinearRGB rgb = srgbToLinear(colour);
    const double r = m[0][0] * rgb.r + m[0][1] * rgb.g + m[0][2] * rgb.b;
    const double g = m[1][0] * rgb.r + m[1][1] * rgb.g + m[1][2] * rgb.b;
    const double b = m[2][0] * rgb.r + m[2][1] * rgb.g + m[2][2] * rgb.b;
    return linearToOKLab(clamp01(r), clamp01(g), clamp01(b));
}

double OKLab::cvdDeltaE(uint32_t x, uint32_t y, ColourDeficiency deficiency) {
    const Matrix3& m = matrix(deficiency);
    return 100 * distance(cvdSimulatedOKLab(x, m), cvdSimulatedOKLab(y, m));
}

double OKLab::signedHueDistance(double from, double to) {
    double d = std::fmod(to - from + 180, 360.0);
    if (d < 0) d += 360;
    return d - 180;
}

double OKLab::normalizedHue(double degrees) {
    double h = std::fmod(degrees, 360.0);
    if (h < 0) h += 360;
    return h;
}

}  // namespace vazadar
