#include "Vazadar/VazadarApp/Popover/PopoverFocusGeometry.hpp"

#include <cmath>

#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"

namespace vazadar::PopoverFocusGeometry {

namespace {

int64_t rounded(double value) { return checkedIntegerCast<int64_t>(std::round(value)).value_or(1); }

}  // namespace

PadFocusGeometry make(const PadFocus& focus, const PopoverLayoutDescriptor& layout, double scale) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    if (layout.formFactor == PopoverFormFactor::keypad) {
        const auto [w, h] = tilePixelSize(PopoverFormFactor::keypad, 0, scale);
        const int64_t gap = w < 32 ? 2 : 2 * (w / 32);
        return PadFocusGeometry::make(focus, 3 * w + gap, 3 * h + gap, 0, 0, std::nullopt, 0, 0);
    }
    const auto frames = tileFrames(layout.formFactor, scale);
    const TileFrame& band = frames[8];
    const PadFocusFrame hub{rounded(band.x), rounded(band.y), rounded(band.width), rounded(band.height)};
    const auto [canvasWidth, canvasHeight] = canvasMetrics(layout.formFactor);
    return PadFocusGeometry::make(focus, rounded(scale * canvasWidth), rounded(scale * (canvasHeight + 70)), 0, 0,
                                  hub, 0, rounded(scale * 6));
}

}  // namespace vazadar::PopoverFocusGeometry
