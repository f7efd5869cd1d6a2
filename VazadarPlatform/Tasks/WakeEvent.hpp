#pragma once
// A non-blocking eventfd that one thread signals to wake another out of a poll.
#include "VazadarPlatform/Base/UniqueFD.hpp"

namespace vazadar {

class WakeEvent {
public:
    WakeEvent();
    // Readable until drained.
    int fd() const { return fd_.get(); }
    bool valid() const { return fd_.valid(); }
    void signal();
    // Reads every pending signal.
    void drain();

private:
    UniqueFD fd_;
};

}  // namespace vazadar
