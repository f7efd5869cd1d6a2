#pragma once
// A clock the test moves by hand; safe to read from any thread.
#include <functional>
#include <mutex>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar::testing {

class ManualClock {
public:
    explicit ManualClock(Date start = Date(800000000)) : value_(start) {}

    Date now() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void advance(double seconds) {
        std::lock_guard lock(mutex_);
        value_ = value_.addingTimeInterval(seconds);
    }
    void set(Date value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    // A reader for environments that take `std::function<Date()>`; the clock must outlive it.
    std::function<Date()> reader() const {
        return [this] { return now(); };
    }

private:
    mutable std::mutex mutex_;
    Date value_;
};

}  // namespace vazadar::testing
