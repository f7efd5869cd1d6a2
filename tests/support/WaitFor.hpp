#pragma once
// Waits until a condition holds, checking it every few milliseconds. The limit only keeps a
// broken test from hanging; no test should depend on how long the wait takes.
#include <chrono>
#include <thread>

namespace vazadar::testing {

inline constexpr double defaultWaitLimit = 20;

template <class Predicate>
bool waitFor(Predicate predicate, double limitSeconds = defaultWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline) return predicate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace vazadar::testing
