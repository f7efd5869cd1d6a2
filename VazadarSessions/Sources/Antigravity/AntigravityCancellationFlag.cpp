#include "VazadarSessions/Sources/Antigravity/AntigravityCancellationFlag.hpp"

#include <algorithm>
#include <chrono>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

void AntigravityCancellationFlag::cancel() {
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

bool AntigravityCancellationFlag::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

double AntigravityCancellationFlag::remaining(double deadline) const {
    if (isCancelled()) return 0;
    return std::max(0.0, deadline - monotonicSeconds());
}

void AntigravityCancellationFlag::pause(double seconds) const {
    if (!(seconds > 0)) return;
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return cancelled_; });
}

}  // namespace vazadar
