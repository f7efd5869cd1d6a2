#pragma once
// Carries one outcome from the queue that produced it to a caller waiting a bounded time.
// Shared by the waiter and the delivery, so it outlives a waiter that gave up.
//
// A waiter that times out before the delivery was handed to the holder cancels it (the
// holder never sees it, so unknownRequest is the truth). Once handed over, the holder may
// still apply it after the wait: the waiter then reports `sent` — passed on, not confirmed.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vazadar {

template <class Outcome>
class OutcomeBox {
public:
    enum class Stage { pending, handedOver, done, abandoned };

    // Before handing the delivery to its holder: false when the waiter already gave up.
    bool handOver() {
        std::lock_guard lock(lock_);
        if (stage_ == Stage::abandoned) return false;
        if (stage_ == Stage::pending) stage_ = Stage::handedOver;
        return true;
    }

    // The holder's outcome (or a refusal before any hand-over); the first one counts.
    void complete(Outcome outcome) {
        {
            std::lock_guard lock(lock_);
            if (stage_ == Stage::done || stage_ == Stage::abandoned) return;
            value_ = outcome;
            stage_ = Stage::done;
        }
        signal_.notify_all();
    }

    // Waits at most `seconds`; `unknown` when nothing was handed over, `handedOverOutcome`
    // when the holder has it but has not answered yet.
    Outcome wait(double seconds, Outcome unknown, Outcome handedOverOutcome) {
        std::unique_lock lock(lock_);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        signal_.wait_until(lock, deadline, [&] { return stage_ == Stage::done; });
        switch (stage_) {
        case Stage::done: return value_;
        case Stage::handedOver: return handedOverOutcome;
        case Stage::pending:
        case Stage::abandoned: stage_ = Stage::abandoned; return unknown;
        }
        return unknown;
    }

    Stage stage() const {
        std::lock_guard lock(lock_);
        return stage_;
    }

private:
    mutable std::mutex lock_;
    std::condition_variable signal_;
    Stage stage_ = Stage::pending;
    Outcome value_{};
};

}  // namespace vazadar
