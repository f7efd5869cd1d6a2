#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vazadar {

// A non-recursive lock with deadline waits, built on mutex and condition variable so that
// every acquisition is plain pthread mutex traffic (visible to sanitizers). Satisfies
// TimedLockable for std::unique_lock / std::lock_guard.
class TimedLock {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        released_.wait(guard, [&] { return !locked_; });
        locked_ = true;
    }
    bool try_lock() {
        std::lock_guard guard(mutex_);
        if (locked_) return false;
        locked_ = true;
        return true;
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock guard(mutex_);
        if (!released_.wait_until(guard, deadline, [&] { return !locked_; })) return false;
        locked_ = true;
        return true;
    }
    template <class Rep, class Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait) {
        return try_lock_until(std::chrono::steady_clock::now() + wait);
    }
    void unlock() {
        {
            std::lock_guard guard(mutex_);
            locked_ = false;
        }
        released_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool locked_ = false;
};

}  // namespace vazadar
