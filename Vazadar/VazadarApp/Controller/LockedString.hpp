#pragma once
// A text behind its own lock, for values the main thread writes and other queues read.
#include <mutex>
#include <string>

namespace vazadar {

class LockedString {
public:
    std::string get() const {
        std::lock_guard guard(mutex_);
        return value_;
    }
    void set(std::string value) {
        std::lock_guard guard(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

}  // namespace vazadar
