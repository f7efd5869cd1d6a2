#include "VazadarPlatform/Base/UniqueFD.hpp"

#include <unistd.h>

namespace vazadar {

void UniqueFD::reset(int fd) {
    int old = std::exchange(fd_, fd);
    if (old >= 0 && old != fd) ::close(old);
}

int UniqueFD::close() {
    int old = release();
    return old >= 0 ? ::close(old) : 0;
}

}  // namespace vazadar
