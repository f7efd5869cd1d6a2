#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"

#include <algorithm>
#include <cmath>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"

namespace vazadar {

class RunLoopMainQueue::FDWatch final : public MainQueue::Watch {
public:
    FDWatch(RunLoopMainQueue& queue, uint64_t id) : queue_(queue), alive_(queue.alive_), id_(id) {}
    ~FDWatch() override {
        if (!alive_.expired()) queue_.removeWatch(id_);
    }

private:
    RunLoopMainQueue& queue_;
    std::weak_ptr<bool> alive_;
    uint64_t id_;
};

RunLoopMainQueue::RunLoopMainQueue() : owner_(std::this_thread::get_id()) {}

RunLoopMainQueue::~RunLoopMainQueue() = default;

void RunLoopMainQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    wake_.signal();
}

void RunLoopMainQueue::postAfter(double seconds, std::function<void()> work) {
    double deadline = monotonicSeconds() + std::max(0.0, std::isfinite(seconds) ? seconds : 0.0);
    {
        std::lock_guard lock(mutex_);
        timers_.emplace(std::make_pair(deadline, nextTimer_++), std::move(work));
    }
    wake_.signal();
}

std::unique_ptr<MainQueue::Watch> RunLoopMainQueue::watchReadable(int fd, std::function<void()> onReadable) {
    uint64_t id = nextWatch_++;
    watches_[id] = WatchEntry{fd, std::move(onReadable)};
    return std::make_unique<FDWatch>(*this, id);
}

void RunLoopMainQueue::removeWatch(uint64_t id) { watches_.erase(id); }

bool RunLoopMainQueue::isCurrent() const { return std::this_thread::get_id() == owner_; }

void RunLoopMainQueue::run() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
        }
        runOnce(-1);
    }
}

void RunLoopMainQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.signal();
}

bool RunLoopMainQueue::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    double limit = monotonicSeconds() + timeoutSeconds;
    for (;;) {
        if (done()) return true;
        double left = limit - monotonicSeconds();
        if (left <= 0) return done();
        runOnce(left);
    }
}

void RunLoopMainQueue::runPending() { runOnce(0); }

void RunLoopMainQueue::runOnce(double waitSeconds) {
    std::vector<std::function<void()>> work;
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        work.swap(posted_);
        double now = monotonicSeconds();
        while (!timers_.empty() && timers_.begin()->first.first <= now) {
            due.push_back(std::move(timers_.begin()->second));
            timers_.erase(timers_.begin());
        }
    }
    for (auto& item : work) item();
    for (auto& item : due) item();

    double wait = waitSeconds;
    {
        std::lock_guard lock(mutex_);
        if (!posted_.empty() || stopped_ || !work.empty() || !due.empty()) {
            wait = 0;
        } else if (!timers_.empty()) {
            double untilTimer = std::max(0.0, timers_.begin()->first.first - monotonicSeconds());
            wait = wait < 0 ? untilTimer : std::min(wait, untilTimer);
        }
    }
    std::vector<PollItem> items;
    std::vector<uint64_t> ids;
    items.push_back(PollItem{wake_.fd()});
    for (const auto& [id, entry] : watches_) {
        items.push_back(PollItem{entry.fd});
        ids.push_back(id);
    }
    int timeout = wait < 0 ? -1 : static_cast<int>(std::ceil(wait * 1000));
    if (pollFDs(items, timeout) <= 0) return;
    if (items[0].ready()) wake_.drain();
    for (size_t i = 1; i < items.size(); ++i) {
        if (!items[i].ready()) continue;
        // A callback may remove any watch, its own included.
        auto found = watches_.find(ids[i - 1]);
        if (found == watches_.end()) continue;
        auto callback = found->second.onReadable;
        callback();
    }
}

}  // namespace vazadar
