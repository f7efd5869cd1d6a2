#pragma once
// Values handed over from other threads (callbacks, queues), kept in arrival order, with waits
// on what has arrived. The limit only keeps a broken test from hanging.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

template <class T>
class ValueRecorder {
public:
    void record(T value) {
        {
            std::lock_guard lock(mutex_);
            values_.push_back(std::move(value));
        }
        changed_.notify_all();
    }
    // A callback that records what it is given; the recorder must outlive it.
    std::function<void(T)> recording() {
        return [this](T value) { record(std::move(value)); };
    }
    // Waits until `predicate(all values so far)` holds.
    template <class Predicate>
    bool waitFor(Predicate predicate, double limitSeconds = defaultWaitLimit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(limitSeconds), [&] { return predicate(std::as_const(values_)); });
    }
    // Waits until a value arrived and the last one satisfies `predicate`.
    template <class Predicate>
    bool waitForLast(Predicate predicate, double limitSeconds = defaultWaitLimit) {
        return waitFor([&](const std::vector<T>& values) { return !values.empty() && predicate(values.back()); }, limitSeconds);
    }
    bool waitForCount(size_t count, double limitSeconds = defaultWaitLimit) {
        return waitFor([&](const std::vector<T>& values) { return values.size() >= count; }, limitSeconds);
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return values_.size();
    }
    std::vector<T> all() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::optional<T> last() const {
        std::lock_guard lock(mutex_);
        if (values_.empty()) return std::nullopt;
        return values_.back();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        values_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> values_;
};

}  // namespace vazadar::testing
