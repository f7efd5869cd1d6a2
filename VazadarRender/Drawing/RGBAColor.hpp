#pragma once
// An sRGB colour with alpha, components 0...1.
#include <array>
#include <cstdint>

namespace vazadar {

struct RGBAColor {
    double red = 0, green = 0, blue = 0, alpha = 1;

    // 0xRRGGBB, each byte divided by 255.
    static constexpr RGBAColor fromRGB(uint32_t rgb, double alpha = 1.0) {
        return RGBAColor{static_cast<double>((rgb >> 16) & 0xFF) / 255.0, static_cast<double>((rgb >> 8) & 0xFF) / 255.0,
                         static_cast<double>(rgb & 0xFF) / 255.0, alpha};
    }
    constexpr RGBAColor withAlpha(double a) const { return RGBAColor{red, green, blue, a}; }
    constexpr std::array<double, 4> components() const { return {red, green, blue, alpha}; }
    bool operator==(const RGBAColor&) const = default;
};

// Standard key text inks.
namespace TextInk {
inline constexpr uint32_t primary = 0xF2E8DC;
inline constexpr uint32_t secondary = 0xA39482;
inline constexpr uint32_t faint = 0x6B5F52;
inline constexpr uint32_t dark = 0x0B0908;
inline constexpr RGBAColor shadow{0.02, 0.015, 0.01, 1.0};
}  // namespace TextInk

}  // namespace vazadar
