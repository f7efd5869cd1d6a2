#pragma once
// The form of a Kimi Code session id, shared by the store, the wire fold and the hook mapping.
#include <string_view>

namespace vazadar {

// 1 to 160 bytes: an ASCII letter or digit, then letters, digits, ".", "_" or "-".
bool isValidKimiSessionID(std::string_view id);

}  // namespace vazadar
