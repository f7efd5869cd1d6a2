#include "Vazadar/VazadarApp/Settings/DeviceSlotLayout.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

DeviceSlotLayout::Size DeviceSlotLayout::size(std::optional<double> proposedWidth) const {
    const double width = proposedWidth && std::isfinite(*proposedWidth) ? *proposedWidth : widthLimit;
    // std::round rounds halves away from zero.
    return {width, std::round(std::floor(std::min(width, widthLimit)) * heightRatio)};
}

DeviceSlotLayout::Frame DeviceSlotLayout::place(const Frame& bounds) const {
    const double clamped = std::isfinite(bounds.width) ? std::floor(std::min(bounds.width, widthLimit)) : 299;
    const double width = std::round(share * clamped);
    const double height = std::round(heightRatio * clamped);
    return {bounds.x + bounds.width / 2 - width / 2, bounds.y, width, height};
}

}  // namespace vazadar
