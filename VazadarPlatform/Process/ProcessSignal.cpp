#include "VazadarPlatform/Process/ProcessSignal.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

namespace vazadar {

bool processExists(int32_t pid) {
    if (pid <= 0) return false;
    if (::kill(pid, 0) == 0) return true;
    return errno == EPERM;
}

bool signalProcess(int32_t pid, int signal) { return pid > 0 && ::kill(pid, signal) == 0; }

bool signalProcessStartedAt(int32_t pid, uint64_t startTimeNanos, int signal) {
    if (pid < 1) return false;
    // The descriptor names whichever process holds the id now; the check after it confirms
    // that process is the one we mean, and the signal can only reach that process.
    UniqueFD process(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
    if (!process) return false;
    auto stat = readProcessStat(pid);
    if (!stat || stat->pid != pid) return false;
    auto start = processStartTimeNanos(*stat);
    if (!start || *start != startTimeNanos) return false;
    return ::syscall(SYS_pidfd_send_signal, process.get(), signal, nullptr, 0) == 0;
}

bool signalProcessGroup(int32_t group, int signal) { return group > 0 && ::kill(-group, signal) == 0; }

std::optional<int32_t> processGroupOf(int32_t pid) {
    if (pid < 0) return std::nullopt;
    pid_t group = ::getpgid(pid);
    if (group < 0) return std::nullopt;
    return static_cast<int32_t>(group);
}

int32_t ownProcessGroup() { return static_cast<int32_t>(::getpgid(0)); }

int ChildWait::exitResult() const {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return status;
}

ChildWait collectChild(int32_t pid) {
    if (pid < 1) return {};
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid) return {ChildWait::State::collected, status};
    if (done == 0) return {ChildWait::State::running, 0};
    return {};
}

}  // namespace vazadar
