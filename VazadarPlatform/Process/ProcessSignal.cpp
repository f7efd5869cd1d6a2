#include "VazadarPlatform/Process/ProcessSignal.hpp"

#include <signal.h>

#include <cerrno>

namespace vazadar {

bool processExists(int32_t pid) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) == 0) return true;
    return errno == EPERM;
}

bool terminateProcess(int32_t pid) { return pid > 0 && ::kill(pid, SIGTERM) == 0; }

}  // namespace vazadar
