#include "VazadarPlatform/Net/UnixPeerProcess.hpp"

#include <sys/socket.h>

namespace vazadar {

std::optional<int32_t> unixPeerProcessID(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.pid <= 0) return std::nullopt;
    return credentials.pid;
}

}  // namespace vazadar
