#pragma once
// poll(2) over a few descriptors, reporting readiness as plain flags.
#include <span>

namespace vazadar {

struct PollItem {
    int fd = -1;
    bool wantRead = true;
    // Filled in by pollFDs.
    bool readable = false;
    bool hungUp = false;  // hang-up, error or an invalid descriptor
    bool ready() const { return readable || hungUp; }
};

// Waits up to `timeoutMilliseconds` (-1: forever). Returns how many items are ready, 0 on
// time-out or interruption by a signal, -1 when poll fails.
int pollFDs(std::span<PollItem> items, int timeoutMilliseconds);

}  // namespace vazadar
