#include "Vazadar/VazadarApp/Controller/DisplayAwayReasons.hpp"

namespace vazadar {

bool DisplayAwayReasons::change(DisplayAway reason, bool active) {
    if (active) return reasons_.insert(reason).second;
    return reasons_.erase(reason) > 0;
}

std::vector<DisplayAway> DisplayAwayReasons::reconcile(const LockState& state) {
    std::vector<DisplayAway> stale;
    const auto shows = [&](DisplayAway reason) {
        switch (reason) {
            case DisplayAway::locked: return state.screenLocked;
            case DisplayAway::screensAsleep: return state.screensAsleep;
            case DisplayAway::sessionInactive: return state.sessionInactive;
        }
        return false;
    };
    for (auto reason : reasons_)
        if (!shows(reason)) stale.push_back(reason);
    for (auto reason : stale) reasons_.erase(reason);
    return stale;
}

}  // namespace vazadar
