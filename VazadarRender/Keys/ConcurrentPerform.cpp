#include "VazadarRender/Keys/ConcurrentPerform.hpp"

#include <algorithm>

namespace vazadar {

unsigned ConcurrentPerform::defaultHelpers() {
    unsigned cores = std::thread::hardware_concurrency();
    if (cores < 2) return 1;
    return std::min(cores - 1, 8u);
}

ConcurrentPerform::ConcurrentPerform(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i) threads_.emplace_back([this] { helperLoop(); });
}

ConcurrentPerform::~ConcurrentPerform() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void ConcurrentPerform::runItems() {
    for (;;) {
        int64_t i = next_.fetch_add(1);
        if (i >= count_) return;
        (*body_)(i);
        std::lock_guard lock(mutex_);
        if (++finished_ == count_) done_.notify_all();
    }
}

void ConcurrentPerform::helperLoop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            ++busy_;
        }
        runItems();
        {
            std::lock_guard lock(mutex_);
            if (--busy_ == 0) done_.notify_all();
        }
    }
}

void ConcurrentPerform::perform(int64_t count, const std::function<void(int64_t)>& body) {
    if (count <= 0) return;
    // One item, or no helpers: the caller runs it without waking anyone.
    if (count == 1 || threads_.empty()) {
        for (int64_t i = 0; i < count; ++i) body(i);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_.store(count);
        finished_ = 0;
        next_.store(0);
        ++generation_;
    }
    // The caller takes one item, so at most count - 1 helpers are woken.
    const auto wanted = static_cast<size_t>(count - 1);
    if (wanted >= threads_.size()) {
        wake_.notify_all();
    } else {
        for (size_t i = 0; i < wanted; ++i) wake_.notify_one();
    }
    runItems();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == count_ && busy_ == 0; });
    body_ = nullptr;
}

}  // namespace vazadar
