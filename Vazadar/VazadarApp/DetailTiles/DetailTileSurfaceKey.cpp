#include "Vazadar/VazadarApp/DetailTiles/DetailTileSurfaceKey.hpp"

#include <fmt/format.h>

#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar::DetailTileSurfaceKey {

namespace {

// The shortest text that reads back as the value, with ".0" on whole numbers.
std::string decimal(double value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string layout(PopoverFormFactor formFactor, double scale) {
    return fmt::format("layout:{}:{}", toString(formFactor), decimal(scale));
}

std::string popover(int64_t width, int64_t height) { return fmt::format("popover:{}x{}", width, height); }

std::string phone(const PadTileLayout& layout) {
    return fmt::format("phone:{}x{}:{}x{}", layout.tileWidth(), layout.tileHeight(), layout.hubWidth(),
                       layout.hubHeight());
}

}  // namespace vazadar::DetailTileSurfaceKey
