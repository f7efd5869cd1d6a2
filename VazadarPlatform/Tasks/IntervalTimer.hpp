#pragma once
// A non-blocking monotonic timerfd that becomes readable at a fixed interval.
#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class IntervalTimer {
public:
    // First tick after `seconds`, then every `seconds`.
    explicit IntervalTimer(int seconds);
    int fd() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }
    // Reads the ticks that have passed.
    void drain();

private:
    UniqueFD fd_;
};

}  // namespace vazadar
