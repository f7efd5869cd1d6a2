#pragma once
// Runs the core's index work in slices: one run at a time, each slice "service.indexTick"
// with the throttle's work time, the next one after its yield while the core reports more,
// and a re-check every 30 s while the throttle pauses. Every field lives on the driver's queue.
#include <functional>
#include <memory>
#include <string>

#include "VazadarServiceHost/Index/IndexThrottle.hpp"

namespace vazadar {

class CoreRuntime;
class SerialQueue;

class IndexDriver : public std::enable_shared_from_this<IndexDriver> {
public:
    static constexpr double pausedRecheckMs = 30000;

    // Runs `work` on `queue` after `milliseconds`.
    using Scheduler = std::function<void(SerialQueue& queue, double milliseconds, std::function<void()> work)>;
    struct Options {
        // Null: the running machine's readings.
        std::shared_ptr<PowerStateSourcing> power = {};
        // Empty: the monotonic clock.
        std::function<double()> nowMs = {};
        // Empty: a timer on the driver's queue.
        Scheduler schedule = {};
        std::function<void(const std::string&)> log = {};
        // Empty: the application's prefix followed by ".services.index".
        std::string queueLabel = {};
    };

    static std::shared_ptr<IndexDriver> create(std::shared_ptr<CoreRuntime> runtime, Options options);
    ~IndexDriver();
    IndexDriver(const IndexDriver&) = delete;
    IndexDriver& operator=(const IndexDriver&) = delete;

    // From any thread; returns at once. Starts a run unless one is in progress.
    void kick();
    SerialQueue& queue() { return *queue_; }

private:
    IndexDriver(std::shared_ptr<CoreRuntime> runtime, Options options);
    void step();
    void scheduleStep(double milliseconds);

    std::shared_ptr<CoreRuntime> runtime_;
    std::unique_ptr<SerialQueue> queue_;
    IndexThrottle throttle_;
    Scheduler schedule_;
    std::function<void(const std::string&)> log_;
    bool running_ = false;
};

}  // namespace vazadar
