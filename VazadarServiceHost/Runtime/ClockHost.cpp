#include "VazadarServiceHost/Runtime/ClockHost.hpp"

#include <chrono>

namespace vazadar {

double ClockHost::systemWallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

double ClockHost::systemMonoMs() {
    // steady_clock is CLOCK_MONOTONIC, which stands still while the system is suspended.
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vazadar
