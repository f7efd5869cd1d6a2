#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vazadar {

// Who is working on the keypad: a takeover step or a teardown, one thread at a time. The
// claim is a mark, not a lock held across the work: its holder calls out (log handler,
// callbacks, blocking teardown) with nothing locked, and a caller that finds the claim
// taken learns whether it holds it itself or another thread does, instead of blocking.
class KeypadWorkClaim {
public:
    enum class Work { none, step, teardown };
    enum class Outcome { claimed, heldHere, heldElsewhere };

    // Ends the claim when it leaves scope.
    class Held {
    public:
        explicit Held(KeypadWorkClaim& claim) : claim_(claim) {}
        ~Held() { claim_.end(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        KeypadWorkClaim& claim_;
    };

    Outcome tryClaim(Work work);
    // Waits until nobody holds the claim, then takes it; false at the deadline. Not for the
    // holder's own thread (that would never end).
    bool claimWhenFree(Work work, std::chrono::steady_clock::time_point deadline);
    // The holder's step turns into the teardown that ends it, without letting go between.
    void becomeTeardown();
    void end();
    Work current();

private:
    friend class KeypadDeviceTestAccess;
    int waiting();

    std::mutex lock_;
    std::condition_variable ended_;
    Work work_ = Work::none;
    std::thread::id holder_;
    int waiting_ = 0;
};

}  // namespace vazadar
