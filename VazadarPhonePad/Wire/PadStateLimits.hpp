#pragma once
// The bounds of a phone's state payloads.
#include <cstdint>

namespace vazadar::PadStateLimits {

// What a phone gets when it names no limit, and the least it may name.
inline constexpr int64_t minStateBytes = 16384;
// The most a phone may name (larger statements are lowered to it); also the largest state
// record payload.
inline constexpr int64_t maxStateBytes = 262144;

}  // namespace vazadar::PadStateLimits
