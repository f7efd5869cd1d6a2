#include "tests/support/BootClock.hpp"

#include <fstream>
#include <string>

namespace vazadar::testing {

double bootClockNow() {
    std::ifstream stat("/proc/stat");
    double boot = 0;
    for (std::string line; std::getline(stat, line);) {
        if (line.starts_with("btime ")) {
            boot = std::stod(line.substr(6));
            break;
        }
    }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    if (boot <= 0 || uptime <= 0) return 0;
    return boot + uptime;
}

}  // namespace vazadar::testing
