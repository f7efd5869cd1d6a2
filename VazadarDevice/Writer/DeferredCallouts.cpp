#include "VazadarDevice/Writer/DeferredCallouts.hpp"

#include <utility>

namespace vazadar {

void DeferredCallouts::hold() {
    std::lock_guard guard(lock_);
    holder_ = std::this_thread::get_id();
}

std::vector<std::function<void()>> DeferredCallouts::letGo() {
    std::lock_guard guard(lock_);
    holder_ = {};
    return std::exchange(queued_, {});
}

void DeferredCallouts::call(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        if (holder_ == std::this_thread::get_id()) {
            queued_.push_back(std::move(work));
            return;
        }
    }
    work();
}

}  // namespace vazadar
