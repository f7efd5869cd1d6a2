#pragma once
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vazadar {

// Callouts (log lines, callbacks) that a thread makes while it holds a lock wait until it
// lets go, so that nothing outside runs under the lock; callouts from other threads run at
// once.
class DeferredCallouts {
public:
    // The calling thread has taken the lock.
    void hold();
    // The holder lets go: returns what it queued, in order, to run once the lock is free.
    std::vector<std::function<void()>> letGo();
    void call(std::function<void()> work);

private:
    std::mutex lock_;
    std::thread::id holder_;
    std::vector<std::function<void()>> queued_;
};

}  // namespace vazadar
