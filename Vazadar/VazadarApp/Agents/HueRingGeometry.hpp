#pragma once
// The hue ring's numbers: hues are degrees from the top, growing clockwise; hues within 45
// degrees of the error hue are never chosen. Drags, arrow-key steps and the 120 segment
// colours of a palette template (cached per template with its base hue at 0).
#include <cstdint>
#include <vector>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"
#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

struct HueRingGeometry {
    HueRingGeometry() = delete;

    static constexpr int segmentCount = 120;
    static constexpr double flipHue = 210.9;
    static constexpr uint32_t missingRampColour = 0x6B6055;
    static constexpr uint32_t knobFallback = 0xD9A441;

    static double normalised(double hue);
    // Circular distance to 30.9 below 44.999999999 degrees.
    static bool inErrorBand(double hue);
    // A dragged hue moved to the nearer edge of the band (345 or 76).
    static double skipErrorBand(double hue);
    // The hue under a point of a ring `size` wide, rounded half away from zero, out of the band.
    static double dragHue(double x, double y, double size);
    // An adjustment by `step` degrees; into the band stops at its near edge, from the edge jumps.
    static double step(double from, double step);
    // The centre hue of a segment.
    static double segmentHue(int index) { return 3.0 * index + 1.5; }
    // The working colour of each segment (0xRRGGBB), through the process-wide cache.
    static const std::vector<uint32_t>& segmentColours(const AdapterPaletteSpec& templateSpec);
    // The knob's colour of a palette.
    static uint32_t knobColour(const OrbPalette& palette);
};

}  // namespace vazadar
