#pragma once
// Signals sent to other processes.
#include <cstdint>

namespace vazadar {

// True when a process with this id exists, ours or another user's (kill with signal 0;
// EPERM still means it exists). Never true for 0 or a negative id (a process group).
bool processExists(int32_t pid);
// Sends SIGTERM to one process (never a group: ids below 1 are refused); true when sent.
bool terminateProcess(int32_t pid);

}  // namespace vazadar
