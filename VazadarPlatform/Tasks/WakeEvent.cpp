#include "VazadarPlatform/Tasks/WakeEvent.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vazadar {

WakeEvent::WakeEvent() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeEvent::signal() {
    if (!fd_) return;
    uint64_t one = 1;
    ssize_t ignored = ::write(fd_.get(), &one, sizeof one);
    (void)ignored;
}

void WakeEvent::drain() {
    if (!fd_) return;
    uint64_t value;
    while (::read(fd_.get(), &value, sizeof value) > 0) {
    }
}

}  // namespace vazadar
