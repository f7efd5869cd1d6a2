#pragma once
// The pacing rules of index work: when slices may run and for how long, and a read allowance
// per one-second window. No lock: its owner calls it from one queue.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "VazadarServiceHost/Index/PowerStateSourcing.hpp"

namespace vazadar {

enum class IndexPauseReason { user, lowPower, thermal };
std::string_view rawValue(IndexPauseReason reason);  // "user", "low_power", "thermal"

class IndexThrottle {
public:
    static constexpr int64_t defaultCapBytesPerSecond = 4194304;

    struct SliceCycle {
        double workMs = 0;
        double yieldMs = 0;
        bool operator==(const SliceCycle&) const = default;
    };
    struct ReadAdmission {
        int64_t allowedBytes = 0;
        double waitMs = 0;
        bool operator==(const ReadAdmission&) const = default;
    };

    IndexThrottle(int64_t capBytesPerSecond, std::shared_ptr<PowerStateSourcing> power, std::function<double()> nowMs);

    // Active reasons in the order user, low power, thermal.
    std::vector<IndexPauseReason> pauseReasons() const;
    bool isPaused() const { return !pauseReasons().empty(); }
    void setUserPaused(bool paused) { userPaused_ = paused; }
    // Nothing while paused; 10 ms of work and 90 ms of yield on battery, else 20 and 60.
    std::optional<SliceCycle> sliceCycle() const;
    ReadAdmission admitRead(int64_t bytes);
    // The calling thread's disk I/O at idle priority; the result is not examined.
    static void applyDiskThrottleToCurrentThread();

    // The monotonic clock in milliseconds.
    static double uptimeMs();

private:
    struct Admission {
        double ms = 0;
        int64_t bytes = 0;
    };

    int64_t capBytesPerSecond_;
    std::shared_ptr<PowerStateSourcing> power_;
    std::function<double()> nowMs_;
    bool userPaused_ = false;
    std::deque<Admission> window_;
};

}  // namespace vazadar
