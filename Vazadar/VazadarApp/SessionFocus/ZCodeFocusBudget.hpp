#pragma once
// The time a focus job may take, shared by the job and whoever may cancel it. Every element
// access checks it, and each accessibility call waits at most the remaining time.
#include <functional>
#include <memory>
#include <mutex>

namespace vazadar {

class ZCodeFocusBudget {
public:
    using Clock = std::function<double()>;

    // A budget that ends at `deadline` seconds on `now`'s clock.
    ZCodeFocusBudget(Clock now, double deadline);
    // A budget of `seconds` from now on the monotonic clock (or `now` when given).
    static std::shared_ptr<ZCodeFocusBudget> startingNow(double seconds, Clock now = {});

    struct Check {
        bool alive = false;
        double remaining = 0;
    };
    // Reads the cancel flag and the clock under the lock.
    Check check() const;
    bool isAlive() const { return check().alive; }
    double remaining() const { return check().remaining; }
    // Once cancelled it stays so.
    void cancel();
    bool isCancelled() const;

    // Runs `job` with this budget when it is alive; otherwise nothing.
    void runIfLive(const std::function<void(ZCodeFocusBudget&)>& job);

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    Clock now_;
    double deadline_ = 0;
};

}  // namespace vazadar
