#include "VazadarDevice/Writer/SystemClock.hpp"

#include <cerrno>
#include <ctime>
#include <limits>

namespace vazadar {

uint64_t SystemClock::monotonicNow() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void SystemClock::sleep(uint64_t deadline) {
    if (monotonicNow() >= deadline) return;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1000000000ull);
    ts.tv_nsec = static_cast<long>(deadline % 1000000000ull);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

std::chrono::steady_clock::time_point SystemClock::timePoint(uint64_t nanos) {
    // libstdc++'s steady_clock reads CLOCK_MONOTONIC.
    constexpr uint64_t cap = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(static_cast<int64_t>(nanos > cap ? cap : nanos)));
}

}  // namespace vazadar
