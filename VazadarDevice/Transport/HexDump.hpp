#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace vazadar {

// The first `limit` bytes as upper-case hexadecimal pairs separated by single blanks.
// A negative limit counts as 0.
std::string hexDump(std::span<const uint8_t> bytes, int limit);

}  // namespace vazadar
