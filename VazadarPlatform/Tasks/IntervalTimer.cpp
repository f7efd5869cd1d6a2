#include "VazadarPlatform/Tasks/IntervalTimer.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>

namespace vazadar {

IntervalTimer::IntervalTimer(int seconds) : fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    itimerspec spec{{seconds, 0}, {seconds, 0}};
    if (fd_) ::timerfd_settime(fd_.get(), 0, &spec, nullptr);
}

void IntervalTimer::drain() {
    if (!fd_) return;
    uint64_t ticks;
    while (::read(fd_.get(), &ticks, sizeof ticks) > 0) {
    }
}

}  // namespace vazadar
