#pragma once
// Whether a process holds a listening TCP socket on a port: the LISTEN rows of /proc/net/tcp
// and tcp6 joined with the socket links under /proc/<pid>/fd.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace vazadar {

// The socket inodes of the LISTEN rows for `port` in the text of one table.
std::set<uint64_t> parseListeningSocketInodes(std::string_view table, uint16_t port);
// The LISTEN rows of this machine's tables, read once for several checks.
class ListeningSockets {
public:
    static ListeningSockets read();
    // True when one of the process's descriptors is a socket listening on `port`.
    bool heldBy(int32_t pid, uint16_t port) const;

private:
    std::string tables_;
};

bool processListensOnPort(int32_t pid, uint16_t port);

}  // namespace vazadar
