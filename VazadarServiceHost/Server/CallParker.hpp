#pragma once
// Holds long-poll calls that wait under a key until they are woken, their deadline passes or
// a newer call is parked under the same key. Each parked call fires once, on its delivery
// queue; calls forgotten by cancelAll never fire. All state and deadline timers live on the
// parker's own serial queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

class CallParker : public std::enable_shared_from_this<CallParker> {
public:
    // No call waits longer than 25 s.
    static constexpr int64_t maxDeadlineMs = 25000;

    // Runs `fire` on `queue` after `milliseconds` unless the returned timer is cancelled first.
    using TimerStarter =
        std::function<std::shared_ptr<QueueTimer>(SerialQueue& queue, int64_t milliseconds, std::function<void()> fire)>;
    using OnFire = std::function<void(const std::string& key)>;

    // `startTimer` empty: timers on the parker's queue. `queueLabel` empty: the application's
    // prefix followed by ".servicehost.parker".
    static std::shared_ptr<CallParker> create(TimerStarter startTimer = {}, std::string queueLabel = {});
    ~CallParker();
    CallParker(const CallParker&) = delete;
    CallParker& operator=(const CallParker&) = delete;

    // Returns at once; the parking runs on the parker's queue. A call already parked under
    // `key` fires at once. `onFire` runs on `deliveryQueue`.
    void park(std::string key, int64_t deadlineMs, std::shared_ptr<SerialQueue> deliveryQueue, OnFire onFire);
    // Fires the call parked under `key`; false when there is none. Waits for the parker's
    // queue, so never call it from there.
    bool wake(const std::string& key);
    // Forgets every parked call without firing it. Waits for the parker's queue.
    void cancelAll();
    size_t parkedCount();

    // Clamped to 0 ... maxDeadlineMs.
    static int64_t clampDeadline(int64_t milliseconds);

private:
    struct ParkedCall {
        std::shared_ptr<QueueTimer> timer;
        std::shared_ptr<SerialQueue> deliveryQueue;
        OnFire onFire;
        // Tells this call's timer apart from that of a newer call under the same key.
        uint64_t serial = 0;
    };

    CallParker(TimerStarter startTimer, std::string queueLabel);
    // Removes the key's entry and posts its onFire; false when there is none.
    bool fire(const std::string& key);
    static void deliver(ParkedCall call, const std::string& key);

    std::unique_ptr<SerialQueue> queue_;
    TimerStarter startTimer_;
    std::unordered_map<std::string, ParkedCall> parked_;
    uint64_t nextSerial_ = 0;
};

}  // namespace vazadar
