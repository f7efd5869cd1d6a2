#include "VazadarDevice/Transport/HexDump.hpp"

namespace vazadar {

std::string hexDump(std::span<const uint8_t> bytes, int limit) {
    static constexpr char digits[] = "0123456789ABCDEF";
    size_t count = limit <= 0 ? 0 : std::min(bytes.size(), static_cast<size_t>(limit));
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        if (i) out.push_back(' ');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

}  // namespace vazadar
