#pragma once
// A driver clock the test moves by hand. sleep() moves it to the deadline at once, so the
// driver's pacing runs without waiting and the times it records are exact.
#include <cstdint>
#include <mutex>

#include "VazadarDevice/Writer/DeviceClock.hpp"
#include "VazadarDevice/Writer/SystemClock.hpp"

namespace vazadar::test {

class ManualDeviceClock final : public DeviceClock {
public:
    // Starts at the monotonic clock's reading, so waits the driver converts to steady_clock
    // deadlines stay meaningful.
    ManualDeviceClock() : now_(SystemClock::monotonicNow()) {}

    uint64_t now() override {
        std::lock_guard guard(lock_);
        return now_;
    }
    void sleep(uint64_t deadline) override {
        std::lock_guard guard(lock_);
        if (deadline > now_) now_ = deadline;
    }
    void advance(std::chrono::nanoseconds by) {
        std::lock_guard guard(lock_);
        now_ = satAdd(now_, nanosOf(by));
    }

private:
    std::mutex lock_;
    uint64_t now_;
};

}  // namespace vazadar::test
