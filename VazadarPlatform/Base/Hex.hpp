#pragma once
// Bytes as lowercase hexadecimal text, two characters a byte.
#include <span>
#include <string>

namespace vazadar {

std::string lowercaseHex(std::span<const unsigned char> bytes);

}  // namespace vazadar
