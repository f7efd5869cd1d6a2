#pragma once
// What a rendering of a scene shows: the whole keypad or a crop around one orb.
#include <cstdint>

namespace vazadar {

enum class Framing : uint8_t { pad, orbCrop };

}  // namespace vazadar
