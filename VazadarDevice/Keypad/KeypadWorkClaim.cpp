#include "VazadarDevice/Keypad/KeypadWorkClaim.hpp"

namespace vazadar {

KeypadWorkClaim::Outcome KeypadWorkClaim::tryClaim(Work work) {
    std::lock_guard guard(lock_);
    if (work_ != Work::none)
        return holder_ == std::this_thread::get_id() ? Outcome::heldHere : Outcome::heldElsewhere;
    work_ = work;
    holder_ = std::this_thread::get_id();
    return Outcome::claimed;
}

bool KeypadWorkClaim::claimWhenFree(Work work, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock_);
    ++waiting_;
    const bool free = ended_.wait_until(guard, deadline, [&] { return work_ == Work::none; });
    --waiting_;
    if (!free) return false;
    work_ = work;
    holder_ = std::this_thread::get_id();
    return true;
}

void KeypadWorkClaim::becomeTeardown() {
    std::lock_guard guard(lock_);
    work_ = Work::teardown;
}

void KeypadWorkClaim::end() {
    {
        std::lock_guard guard(lock_);
        work_ = Work::none;
        holder_ = {};
    }
    ended_.notify_all();
}

int KeypadWorkClaim::waiting() {
    std::lock_guard guard(lock_);
    return waiting_;
}

KeypadWorkClaim::Work KeypadWorkClaim::current() {
    std::lock_guard guard(lock_);
    return work_;
}

}  // namespace vazadar
