#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"

#include <algorithm>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

ZCodeFocusBudget::ZCodeFocusBudget(Clock now, double deadline) : now_(std::move(now)), deadline_(deadline) {}

std::shared_ptr<ZCodeFocusBudget> ZCodeFocusBudget::startingNow(double seconds, Clock now) {
    if (!now) now = [] { return monotonicSeconds(); };
    double start = now();
    return std::make_shared<ZCodeFocusBudget>(std::move(now), start + seconds);
}

ZCodeFocusBudget::Check ZCodeFocusBudget::check() const {
    std::lock_guard guard(lock_);
    double remaining = std::max(deadline_ - now_(), 0.0);
    return Check{!cancelled_ && remaining > 0, remaining};
}

void ZCodeFocusBudget::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

bool ZCodeFocusBudget::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void ZCodeFocusBudget::runIfLive(const std::function<void(ZCodeFocusBudget&)>& job) {
    if (isAlive()) job(*this);
}

}  // namespace vazadar
