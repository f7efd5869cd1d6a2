#pragma once
// The time of the newest popover tile delivery, 0 while nothing was delivered; announces every
// assignment.
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

class PopoverTileClock {
public:
    // Seconds since the reference date.
    double time() const { return time_; }
    void setTime(double time) {
        time_ = time;
        changes_.notify();
    }
    ObserverID observe(std::function<void()> observer) { return changes_.add(std::move(observer)); }
    void stopObserving(ObserverID id) { changes_.remove(id); }

private:
    double time_ = 0;
    ObserverList<> changes_;
};

}  // namespace vazadar
