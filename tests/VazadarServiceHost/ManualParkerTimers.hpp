#pragma once
// Deadline timers of a call parker that fire only when the test says so: each started timer
// is recorded with its length, and firing posts its work to the parker's queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Server/CallParker.hpp"

namespace vazadar::testing {

class ManualParkerTimers {
public:
    struct Timer {
        SerialQueue* queue = nullptr;
        int64_t milliseconds = 0;
        std::function<void()> fire;
        std::shared_ptr<QueueTimer> handle;
        bool fired = false;
    };

    CallParker::TimerStarter starter() {
        return [this](SerialQueue& queue, int64_t milliseconds, std::function<void()> fire) {
            auto handle = std::make_shared<QueueTimer>();
            std::lock_guard lock(mutex_);
            timers_.push_back(Timer{&queue, milliseconds, std::move(fire), handle});
            return handle;
        };
    }

    // The lengths of every timer started so far, in order.
    std::vector<int64_t> lengths() const {
        std::lock_guard lock(mutex_);
        std::vector<int64_t> out;
        for (const auto& timer : timers_) out.push_back(timer.milliseconds);
        return out;
    }

    // Fires every uncancelled timer of at most `milliseconds` once and waits for the parker's
    // queue to run them.
    void fireUpTo(int64_t milliseconds) {
        std::vector<Timer> due;
        {
            std::lock_guard lock(mutex_);
            for (auto& timer : timers_)
                if (!timer.fired && timer.milliseconds <= milliseconds && !timer.handle->isCancelled()) {
                    timer.fired = true;
                    due.push_back(timer);
                }
        }
        for (auto& timer : due) timer.queue->async(timer.fire);
        for (auto& timer : due) timer.queue->sync([] {});
    }

    // Runs the work of timer `index` even when it was cancelled, as a late timer would.
    void fireRegardless(size_t index) {
        Timer timer;
        {
            std::lock_guard lock(mutex_);
            timer = timers_.at(index);
        }
        timer.queue->sync(timer.fire);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Timer> timers_;
};

}  // namespace vazadar::testing
