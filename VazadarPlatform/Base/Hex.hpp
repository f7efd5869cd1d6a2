#pragma once
// Bytes as hexadecimal text, two characters a byte.
#include <span>
#include <string>

namespace vazadar {

std::string lowercaseHex(std::span<const unsigned char> bytes);
// Exactly 16 bytes as upper-case hex grouped 8-4-4-4-12; empty for any other length.
std::string uppercaseUUIDText(std::span<const unsigned char> bytes);

}  // namespace vazadar
