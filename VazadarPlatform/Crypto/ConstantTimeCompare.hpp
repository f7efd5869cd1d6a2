#pragma once
// Byte comparison whose time does not depend on where the inputs differ (CRYPTO_memcmp).
#include <string_view>

namespace vazadar {

// True when both hold the same bytes. Only the lengths may leak: different lengths are
// unequal at once.
bool constantTimeEqual(std::string_view a, std::string_view b);
// The same for texts whose lengths must not leak either: both are compared zero-padded to
// the longer length, and a length difference is folded into the same verdict.
bool constantTimeEqualAnyLength(std::string_view a, std::string_view b);

}  // namespace vazadar
