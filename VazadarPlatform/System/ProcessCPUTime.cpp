#include "VazadarPlatform/System/ProcessCPUTime.hpp"

#include <sys/resource.h>

namespace vazadar {

namespace {

uint64_t nanoseconds(const timeval& tv) {
    return static_cast<uint64_t>(tv.tv_sec) * 1000000000ull + static_cast<uint64_t>(tv.tv_usec) * 1000ull;
}

}  // namespace

std::optional<uint64_t> processCPUNanoseconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    return nanoseconds(usage.ru_utime) + nanoseconds(usage.ru_stime);
}

}  // namespace vazadar
