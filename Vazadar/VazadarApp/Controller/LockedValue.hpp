#pragma once
// A value behind its own lock, for what the main thread writes and other queues read. Each read
// or write takes the lock for that one access; nothing holds two of these locks at once.
#include <mutex>
#include <set>
#include <string>

namespace vazadar {

template <class T>
class LockedValue {
public:
    LockedValue() = default;
    explicit LockedValue(T value) : value_(std::move(value)) {}

    T get() const {
        std::lock_guard guard(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard guard(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

using LockedString = LockedValue<std::string>;
using LockedPhoneIDs = LockedValue<std::set<std::string>>;
using RelayAwayFlag = LockedValue<bool>;

}  // namespace vazadar
