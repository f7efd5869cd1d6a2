#pragma once
// Which host addresses belong to the local network.
#include <string_view>

namespace vazadar::PadLAN {

// True for the text of a loopback, link-local or private address: 10/8, 127/8, 169.254/16,
// 172.16/12, 192.168/16, fc00::/7, fe80::/10 (an IPv6 "%zone" suffix is ignored) and ::1.
// IPv4-mapped IPv6 texts, 100.64/10, host names and the empty text are not local.
bool isLocalAddress(std::string_view text);

}  // namespace vazadar::PadLAN
