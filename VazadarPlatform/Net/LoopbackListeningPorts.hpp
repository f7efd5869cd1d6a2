#pragma once
// The TCP ports a process listens on at 127.0.0.1: the socket inodes under /proc/<pid>/fd
// joined with the LISTEN rows of the process's own /proc/<pid>/net/tcp.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace vazadar {

// Socket inode to port of the LISTEN rows bound to exactly 127.0.0.1 with a port of 1024 or
// more, from the text of one IPv4 table.
std::map<uint64_t, uint16_t> parseLoopbackListeningSockets(std::string_view table);

// Ascending, no duplicates; empty when the process cannot be read. Wildcard, IPv6 and other
// addresses never appear.
std::vector<uint16_t> listeningLoopbackPorts(int32_t pid);

}  // namespace vazadar
