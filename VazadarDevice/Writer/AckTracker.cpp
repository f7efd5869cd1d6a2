#include "VazadarDevice/Writer/AckTracker.hpp"

namespace vazadar {

void AckTracker::record(AckStatus status, uint8_t sequence, uint64_t time) {
    {
        std::lock_guard guard(mutex_);
        ring_[received_ % capacity] = Entry{status, time, sequence};
        ++received_;
    }
    cond_.notify_all();
}

uint64_t AckTracker::received() {
    std::lock_guard guard(mutex_);
    return received_;
}

uint64_t AckTracker::waitBeyond(uint64_t number, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(mutex_);
    cond_.wait_until(guard, deadline, [&] { return received_ > number; });
    return received_;
}

std::optional<AckTracker::Entry> AckTracker::entryLocked(uint64_t number) const {
    if (number >= received_ || received_ - number > capacity) return std::nullopt;
    return ring_[number % capacity];
}

std::optional<AckTracker::Entry> AckTracker::entry(uint64_t number) {
    std::lock_guard guard(mutex_);
    return entryLocked(number);
}

}  // namespace vazadar
