#include "VazadarPlatform/Process/ProcessLiveness.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "VazadarPlatform/Process/ProcessSignal.hpp"

namespace vazadar {

ProcessLiveness::ProcessLiveness(int32_t pid) : pid_(pid) {
    if (pid <= 0) {
        goneAtStart_ = true;
        return;
    }
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) pidfd_ = UniqueFD(static_cast<int>(fd));
    else if (errno == ESRCH) goneAtStart_ = true;
}

bool ProcessLiveness::isRunning() const {
    if (goneAtStart_) return false;
    if (!pidfd_.valid()) return processExists(pid_);
    pollfd entry{pidfd_.get(), POLLIN, 0};
    // Readable once the process has ended.
    return ::poll(&entry, 1, 0) == 0;
}

}  // namespace vazadar
