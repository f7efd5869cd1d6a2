#pragma once
// The clock and timer of the frame loop.
#include <functional>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

struct FrameLoopScheduling {
    using Cancel = std::function<void()>;
    // Starts a repeating tick on the queue every interval seconds; returns what cancels it.
    using Start = std::function<Cancel(SerialQueue& queue, double interval, std::function<void()> tick)>;

    std::function<Date()> now;
    Start start;

    // The wall clock, and a repeating timer on the queue whose first tick is immediate.
    static FrameLoopScheduling live();
};

}  // namespace vazadar
