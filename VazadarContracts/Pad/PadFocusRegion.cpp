#include "VazadarContracts/Pad/PadFocusRegion.hpp"

#include <algorithm>
#include <string>

namespace vazadar {

PadFocusRegion PadFocusRegion::make(PadFocus::Role role, int64_t key, PadFocus::Touch touch, int64_t x, int64_t y,
                                    int64_t width, int64_t height) {
    return PadFocusRegion{role, key, touch, std::max<int64_t>(0, x), std::max<int64_t>(0, y),
                          std::max<int64_t>(1, width), std::max<int64_t>(1, height)};
}

bool PadFocusRegion::overlaps(const PadFocusRegion& b) const {
    return x < b.x + b.width && b.x < x + width && y < b.y + b.height && b.y < y + height;
}

JSONValue PadFocusRegion::json() const {
    return JSONValue::Object{{"role", std::string(toString(role))},
                             {"key", key},
                             {"touch", std::string(toString(touch))},
                             {"x", x},
                             {"y", y},
                             {"width", width},
                             {"height", height}};
}

}  // namespace vazadar
