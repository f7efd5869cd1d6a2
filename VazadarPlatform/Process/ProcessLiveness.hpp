#pragma once
// Whether one process still runs, asked of a pidfd taken at the start so a reused process id
// is never mistaken for it; without pidfds, signal 0 (ESRCH alone meaning gone).
#include <cstdint>

#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class ProcessLiveness {
public:
    explicit ProcessLiveness(int32_t pid);

    bool isRunning() const;

private:
    int32_t pid_;
    UniqueFD pidfd_;
    // pidfd_open failed with ESRCH: gone already.
    bool goneAtStart_ = false;
};

}  // namespace vazadar
