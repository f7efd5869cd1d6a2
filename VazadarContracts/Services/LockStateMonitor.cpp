#include "VazadarContracts/Services/LockStateMonitor.hpp"

namespace vazadar {

LockState LockStateMonitor::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void LockStateMonitor::change(const std::function<void(LockState&)>& edit) {
    LockState next;
    {
        std::lock_guard lock(mutex_);
        next = state_;
        edit(next);
        if (next == state_) return;
        state_ = next;
    }
    observers_.notify(next);
}

void LockStateMonitor::setState(const LockState& state) {
    change([&](LockState& s) { s = state; });
}

void LockStateMonitor::screenLockChanged(bool locked) {
    change([&](LockState& s) { s.screenLocked = locked; });
}

void LockStateMonitor::screensAsleepChanged(bool asleep) {
    change([&](LockState& s) { s.screensAsleep = asleep; });
}

void LockStateMonitor::sessionActiveChanged(bool active) {
    change([&](LockState& s) { s.sessionInactive = !active; });
}

}  // namespace vazadar
