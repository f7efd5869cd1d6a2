#pragma once
#include <string_view>

namespace vazadar {

// A UUID in its 8-4-4-4-12 hexadecimal text form, any letter case.
bool isAntigravityUUID(std::string_view text);

}  // namespace vazadar
