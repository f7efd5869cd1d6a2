#pragma once
// The four shapes of the popover grid and their geometry in points: eight session tiles and
// the hub (key 8), an ordinary tile in the keypad shape and a strip below the canvas otherwise.
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "VazadarContracts/Pad/TileFrame.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"

namespace vazadar {

enum class PopoverFormFactor { keypad, portrait, landscape, list };

template <>
struct RawValueNames<PopoverFormFactor> {
    static constexpr std::string_view typeName = "PopoverFormFactor";
    static constexpr RawValueTable<PopoverFormFactor, 4> table{{
        {PopoverFormFactor::keypad, "keypad"},
        {PopoverFormFactor::portrait, "portrait"},
        {PopoverFormFactor::landscape, "landscape"},
        {PopoverFormFactor::list, "list"},
    }};
};

inline constexpr auto popoverFormFactorAllCases = allCases<PopoverFormFactor>;

// The frame of key 0...8 in points; a key outside 0...8 has an empty frame at the origin.
TileFrame tileFrame(PopoverFormFactor formFactor, int64_t key);
// Width and height of the canvas that holds keys 0 to 7 (and key 8 for keypad).
std::pair<double, double> canvasMetrics(PopoverFormFactor formFactor);
// The tile's size in whole pixels at a backing scale.
std::pair<int64_t, int64_t> tilePixelSize(PopoverFormFactor formFactor, int64_t key, double scale);
// The popover's content width in the detail style: canvas width + 14.
double panelWidth(PopoverFormFactor formFactor);
// The nine frames in pixels, relative to key 0, unrounded.
std::array<TileFrame, 9> tileFrames(PopoverFormFactor formFactor, double scale);

}  // namespace vazadar
