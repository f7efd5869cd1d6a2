#include "VazadarPlatform/Net/IPAddressText.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace vazadar {
namespace {

// Longer than any address text; inet_pton needs a terminated string without inner NULs.
constexpr size_t longestText = 64;

template <size_t N>
std::optional<std::array<uint8_t, N>> parse(int family, std::string_view text) {
    if (text.empty() || text.size() > longestText || text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string terminated(text);
    std::array<uint8_t, N> bytes{};
    if (::inet_pton(family, terminated.c_str(), bytes.data()) != 1) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::array<uint8_t, 4>> parseIPv4Address(std::string_view text) {
    static_assert(sizeof(in_addr) == 4);
    return parse<4>(AF_INET, text);
}

std::optional<std::array<uint8_t, 16>> parseIPv6Address(std::string_view text) {
    static_assert(sizeof(in6_addr) == 16);
    return parse<16>(AF_INET6, text);
}

}  // namespace vazadar
