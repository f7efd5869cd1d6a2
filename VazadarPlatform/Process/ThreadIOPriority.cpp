#include "VazadarPlatform/Process/ThreadIOPriority.hpp"

#include <sys/syscall.h>
#include <unistd.h>

namespace vazadar {

namespace {
constexpr int ioprioWhoProcess = 1;  // with id 0: the calling thread
constexpr int ioprioClassIdle = 3;
constexpr int ioprioClassShift = 13;
}  // namespace

bool throttleCurrentThreadDiskIO() {
    return ::syscall(SYS_ioprio_set, ioprioWhoProcess, 0, ioprioClassIdle << ioprioClassShift) == 0;
}

}  // namespace vazadar
