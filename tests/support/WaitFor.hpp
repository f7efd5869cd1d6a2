#pragma once
// Waits until a condition holds, checking it every few milliseconds. The limit only keeps a
// broken test from hanging; no test should depend on how long the wait takes.
#include <chrono>
#include <thread>

namespace vazadar::testing {

// Every wait's limit. A loaded machine running a sanitizer build can take tens of seconds
// over one step, so the limit is far above that and below ctest's time-out of a test.
inline constexpr double defaultWaitLimit = 120;
inline constexpr std::chrono::seconds defaultWaitDuration{static_cast<int>(defaultWaitLimit)};

// A time-out handed to the code under test that must not run out on a loaded machine; a test
// of the time-out itself sets a short one.
inline constexpr double neverTimesOut = 2 * defaultWaitLimit;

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
