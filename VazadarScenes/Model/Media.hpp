#pragma once
// Canvas sizes of scene renderings. The media scenes themselves live in this namespace too.
#include <cstdint>

namespace vazadar::Media {

inline constexpr int64_t scale = 2;      // pixels per keypad pixel
inline constexpr int64_t keyEdge = 236;  // one 118-pixel key
inline constexpr int64_t keyGap = 80;    // the 40-pixel gap between keys
inline constexpr int64_t columns = 3;
inline constexpr int64_t padCanvas = 868;  // three keys and two gaps
inline constexpr int64_t orbCropCanvas = 288;

static_assert(padCanvas == columns * keyEdge + (columns - 1) * keyGap);
static_assert(keyEdge == 118 * scale && keyGap == 40 * scale);

}  // namespace vazadar::Media
