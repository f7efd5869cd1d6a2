#pragma once
// Disk I/O priority of the calling thread.

namespace vazadar {

// Puts the calling thread's disk I/O in the idle class (ioprio_set); false when refused.
bool throttleCurrentThreadDiskIO();

}  // namespace vazadar
