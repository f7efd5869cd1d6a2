#include "VazadarPlatform/Tasks/MainTimer.hpp"

namespace vazadar {

MainTimer MainTimer::make() {
    MainTimer timer;
    timer.valid_ = std::make_shared<std::atomic<bool>>(true);
    return timer;
}

void MainTimer::invalidate() {
    if (valid_) valid_->store(false);
}

std::function<void()> MainTimer::guard(std::function<void()> action) const {
    return [valid = valid_, action = std::move(action)] {
        if (valid && valid->load()) action();
    };
}

}  // namespace vazadar
