#include "VazadarPlatform/Process/OwnLiveProcess.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vazadar {

bool isOwnLiveProcess(int32_t pid) {
    if (pid <= 0) return false;
    long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd < 0) return false;
    ::close(static_cast<int>(fd));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream fields(line.substr(4));
        long long real = -1, effective = -1;
        fields >> real >> effective;
        return fields && effective == static_cast<long long>(::geteuid());
    }
    return false;
}

int32_t currentProcessID() { return static_cast<int32_t>(::getpid()); }

}  // namespace vazadar
