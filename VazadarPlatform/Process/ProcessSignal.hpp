#pragma once
// Signals sent to other processes, process groups and the collection of ended children.
#include <cstdint>
#include <optional>

namespace vazadar {

// SIGTERM and SIGKILL, for callers that include no system header.
inline constexpr int terminationSignal = 15;
inline constexpr int killSignal = 9;

// True when a process with this id exists, ours or another user's (kill with signal 0;
// EPERM still means it exists). Never true for 0 or a negative id (a process group).
bool processExists(int32_t pid);

// kill(pid, signal) for one process; false for an id below 1 or when the call fails.
bool signalProcess(int32_t pid, int signal);
// Signals the process only when it is still the one that started at `startTimeNanos`
// (processStartTimeNanos); through a pidfd, so a pid reused between check and signal is
// never hit. False when it is another process, gone, or the signal fails.
bool signalProcessStartedAt(int32_t pid, uint64_t startTimeNanos, int signal);
// kill(-group, signal) for a whole process group; false for a group below 1 or on failure.
bool signalProcessGroup(int32_t group, int signal);
// getpgid(pid); nothing when the process is gone. getpgid(0) is our own group.
std::optional<int32_t> processGroupOf(int32_t pid);
int32_t ownProcessGroup();

// One waitpid(pid, WNOHANG) on a child of ours.
struct ChildWait {
    enum class State { running, collected, failed };
    State state = State::failed;
    int status = 0;  // the raw status word when collected

    // The exit code (0 to 255) for a normal exit, the negated signal for a death by signal,
    // else the raw status word.
    int exitResult() const;
};
ChildWait collectChild(int32_t pid);

}  // namespace vazadar
