#pragma once
// Byte comparison whose time does not depend on where the inputs differ (CRYPTO_memcmp).
#include <string_view>

namespace vazadar {

// True when both hold the same bytes. Only the lengths may leak: different lengths are
// unequal at once.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace vazadar
