#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "VazadarDevice/Writer/AckStatus.hpp"

namespace vazadar {

// Ring of the last 128 image acknowledgements, filled from the input side.
class AckTracker {
public:
    struct Entry {
        AckStatus status = AckStatus::unknown(0, 0);
        uint64_t time = 0;
        uint8_t sequence = 0;
    };
    static constexpr uint64_t capacity = 128;

    void record(AckStatus status, uint8_t sequence, uint64_t time);
    uint64_t received();

    // Waits (until `deadline`) while received() <= `number`. Returns received() afterwards.
    uint64_t waitBeyond(uint64_t number, std::chrono::steady_clock::time_point deadline);
    // Entry `number` when it is still in the ring.
    std::optional<Entry> entry(uint64_t number);

    std::mutex& mutex() { return mutex_; }
    std::condition_variable& condition() { return cond_; }
    // With mutex() held.
    uint64_t receivedLocked() const { return received_; }
    std::optional<Entry> entryLocked(uint64_t number) const;

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    uint64_t received_ = 0;
    std::array<Entry, capacity> ring_{};
};

}  // namespace vazadar
