#pragma once
// Whether a live server answers on a Unix-domain stream socket path.
#include <string>

namespace vazadar {

// One non-blocking connect. False only when the path does not exist (ENOENT) or nobody
// listens (ECONNREFUSED); a connection, a full backlog, a permission error, an empty path or
// one longer than a socket address holds all count as served.
bool unixSocketServed(const std::string& path);

}  // namespace vazadar
