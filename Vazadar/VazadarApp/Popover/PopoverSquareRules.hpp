#pragma once
// What a popover square derives from the model: the part of the keypad picture its key takes
// in the mirror style, its rounded corners, whether it can be pressed, and its spoken label.
#include <cstdint>
#include <optional>

#include "Vazadar/VazadarApp/Popover/PopoverModel.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar::PopoverSquareRules {

struct PixelRect {
    int64_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

struct Corners {
    double topLeft = 9, topRight = 9, bottomRight = 9, bottomLeft = 9;
    bool operator==(const Corners&) const = default;
};

// Key k's rectangle in a keypad picture `previewWidth` pixels wide, rounded outward; none for a
// key outside 0...8.
std::optional<PixelRect> mirrorKeyRect(int64_t key, int64_t previewWidth);
// The key that takes the square's 13-point top-right corner.
int64_t topRightKey(PopoverTileStyle style, PopoverFormFactor formFactor);
Corners corners(const PopoverModel& model, int64_t key);
// The square's size in points: 106.2 in the mirror style, the form factor's tile otherwise.
std::pair<double, double> size(const PopoverModel& model, int64_t key);
// Whether the key has an image in the model (the published tiles, not the feed).
bool hasKeyImage(const PopoverModel& model, int64_t key);
// The label allows a tap and the key has an image.
bool pressEnabled(const PopoverModel& model, const KeyContent& content, int64_t key);
std::string accessibilityLabel(const PopoverModel& model, const KeyContent& content, int64_t key, Date now);

}  // namespace vazadar::PopoverSquareRules
