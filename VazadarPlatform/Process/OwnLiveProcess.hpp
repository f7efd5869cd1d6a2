#pragma once
// Whether a process id names a live process that acts as this process's user.
#include <cstdint>

namespace vazadar {

// True when pid is above 0, pidfd_open succeeds for it, and the effective uid in
// /proc/<pid>/status equals ours.
bool isOwnLiveProcess(int32_t pid);

// getpid().
int32_t currentProcessID();

}  // namespace vazadar
