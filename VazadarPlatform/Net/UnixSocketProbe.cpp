#include "VazadarPlatform/Net/UnixSocketProbe.hpp"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/UnixSocketListener.hpp"

namespace vazadar {

bool unixSocketServed(const std::string& path) {
    auto address = unixSocketAddress(path);
    if (!address) return true;
    UniqueFD fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return true;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(sockaddr_un)) == 0) return true;
    return errno != ENOENT && errno != ECONNREFUSED;
}

}  // namespace vazadar
