#pragma once
// Shared by a focus attempt and its worker: set once to cancel, read under its lock. Deadlines
// are points on the monotonic clock.
#include <condition_variable>
#include <mutex>

namespace vazadar {

class AntigravityCancellationFlag {
public:
    void cancel();
    bool isCancelled() const;
    // 0 when cancelled, else the seconds left until `deadline` (never negative).
    double remaining(double deadline) const;
    // Sleeps `seconds` unless cancelled; wakes at once when cancelled meanwhile.
    void pause(double seconds) const;

private:
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool cancelled_ = false;
};

}  // namespace vazadar
