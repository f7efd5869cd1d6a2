#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

MainTimer MainQueue::schedule(double seconds, std::function<void()> action) {
    auto timer = MainTimer::make();
    postAfter(seconds, timer.guard(std::move(action)));
    return timer;
}

}  // namespace vazadar
