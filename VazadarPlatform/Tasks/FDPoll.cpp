#include "VazadarPlatform/Tasks/FDPoll.hpp"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace vazadar {

int pollFDs(std::span<PollItem> items, int timeoutMilliseconds) {
    std::vector<pollfd> fds;
    fds.reserve(items.size());
    for (auto& item : items) {
        item.readable = item.hungUp = false;
        fds.push_back({item.fd, static_cast<short>(item.wantRead ? POLLIN : 0), 0});
    }
    int ready = ::poll(fds.data(), fds.size(), timeoutMilliseconds);
    if (ready < 0) return errno == EINTR ? 0 : -1;
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].readable = fds[i].revents & POLLIN;
        items[i].hungUp = fds[i].revents & (POLLHUP | POLLERR | POLLNVAL);
    }
    return ready;
}

}  // namespace vazadar
