#pragma once
// An observable copy of the lock state, kept up to date from the system's lock, display and
// session events. Observers hear real changes only.
#include <functional>
#include <mutex>

#include "VazadarContracts/Services/LockState.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class LockStateMonitor {
public:
    // Callers start from LockState::current().
    explicit LockStateMonitor(LockState initial) : state_(initial) {}

    LockState state() const;
    // Observers are called with the new state, outside the monitor's lock.
    ObserverID addObserver(std::function<void(const LockState&)> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { observers_.remove(id); }

    void setState(const LockState& state);
    void screenLockChanged(bool locked);
    void screensAsleepChanged(bool asleep);
    void sessionActiveChanged(bool active);

private:
    void change(const std::function<void(LockState&)>& edit);

    mutable std::mutex mutex_;
    LockState state_;
    ObserverList<const LockState&> observers_;
};

}  // namespace vazadar
