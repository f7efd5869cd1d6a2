#pragma once
#include <set>
#include <vector>

#include "Vazadar/VazadarApp/Controller/DisplayAway.hpp"
#include "VazadarContracts/Services/LockState.hpp"

namespace vazadar {

// The active display-away reasons. Each reason is independent of the others.
class DisplayAwayReasons {
public:
    // Inserts or removes `reason`; false when it already was (or was not) present.
    bool change(DisplayAway reason, bool active);
    // The reasons the lock state no longer shows; they are removed here.
    std::vector<DisplayAway> reconcile(const LockState& state);

    bool any() const { return !reasons_.empty(); }
    bool contains(DisplayAway reason) const { return reasons_.contains(reason); }
    const std::set<DisplayAway>& reasons() const { return reasons_; }

private:
    std::set<DisplayAway> reasons_;
};

}  // namespace vazadar
