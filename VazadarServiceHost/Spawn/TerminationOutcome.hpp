#pragma once
// What terminating a run's processes came to.
#include <vector>

#include "VazadarServiceHost/Spawn/OwnedProcessIdentity.hpp"

namespace vazadar {

struct TerminationOutcome {
    enum class Kind { terminated, terminationUnconfirmed };
    Kind kind = Kind::terminated;
    // terminated: the processes now gone (possibly none); unconfirmed: the survivors.
    std::vector<OwnedProcessIdentity> identities;

    bool operator==(const TerminationOutcome&) const = default;
};

}  // namespace vazadar
