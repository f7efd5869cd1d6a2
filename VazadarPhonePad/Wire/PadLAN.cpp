#include "VazadarPhonePad/Wire/PadLAN.hpp"

#include <array>
#include <cstdint>

#include "VazadarPlatform/Net/IPAddressText.hpp"

namespace vazadar::PadLAN {

bool isLocalAddress(std::string_view text) {
    if (auto v4 = parseIPv4Address(text)) {
        const uint8_t a = (*v4)[0], b = (*v4)[1];
        return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
               (a == 192 && b == 168);
    }
    const auto v6 = parseIPv6Address(text.substr(0, text.find('%')));
    if (!v6) return false;
    const auto& bytes = *v6;
    if (bytes[0] == 0xFC || bytes[0] == 0xFD) return true;
    if (bytes[0] == 0xFE && bytes[1] >= 0x80 && bytes[1] <= 0xBF) return true;
    constexpr std::array<uint8_t, 16> loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return bytes == loopback;
}

}  // namespace vazadar::PadLAN
