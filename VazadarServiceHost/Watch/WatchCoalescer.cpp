#include "VazadarServiceHost/Watch/WatchCoalescer.hpp"

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

void DispatchScheduler::after(double milliseconds, std::function<void()> work) { queue_.asyncAfter(milliseconds / 1000.0, std::move(work)); }

void WatchCoalescer::add(const std::vector<std::string>& paths) {
    pending_.insert(paths.begin(), paths.end());
    if (flushScheduled_) return;
    flushScheduled_ = true;
    scheduler_->after(latencyMs_, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->flush();
    });
}

void WatchCoalescer::flush() {
    flushScheduled_ = false;
    if (pending_.empty()) return;
    std::vector<std::string> batch(pending_.begin(), pending_.end());
    pending_.clear();
    if (deliver_) deliver_(std::move(batch));
}

}  // namespace vazadar
