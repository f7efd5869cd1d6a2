#pragma once
// The rows of /proc/net/tcp and /proc/net/tcp6.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vazadar::ProcNetTCPTable {

// The space-separated fields of each row (after the header line) that listens (state 0A) on
// `port`; field 1 is "address:port" in hex, field 7 the uid, field 9 the inode.
std::vector<std::vector<std::string_view>> listeningRows(std::string_view table, uint16_t port);

}  // namespace vazadar::ProcNetTCPTable
