#pragma once
// The wait before a stream's next ssh process: doubling from `initial` up to `maximum`, and
// back to `initial` after a process that ran for `resetAfter` seconds or more.
#include <algorithm>

namespace vazadar {

struct RemoteStreamBackoff {
    double initial = 1;
    double maximum = 60;
    double resetAfter = 30;
    double next = 1;

    // The delay after a process that ran `runTime` seconds.
    double delayAfter(double runTime) {
        double delay = runTime >= resetAfter ? initial : next;
        next = std::min(maximum, delay * 2);
        return delay;
    }
    bool operator==(const RemoteStreamBackoff&) const = default;
};

}  // namespace vazadar
