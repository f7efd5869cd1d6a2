#pragma once
// One process a run owns, and how a run's root process stands.
#include <cstdint>

namespace vazadar {

struct OwnedProcessIdentity {
    int32_t pid = 0;
    uint64_t startTimeNanos = 0;
    bool inProcessGroup = false;  // in the run's group, which is not the host's own

    bool operator==(const OwnedProcessIdentity&) const = default;
};

enum class OwnedProcessState { stillOurs, exited, pidReused, zombie };

}  // namespace vazadar
