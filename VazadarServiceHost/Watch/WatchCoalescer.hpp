#pragma once
// Gathers changed paths for a latency and hands them over as one sorted batch, each path once.
// No lock: the scheduler must run the flush on the queue that adds paths.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vazadar {

class SerialQueue;

// Runs work after a delay.
class Scheduling {
public:
    virtual ~Scheduling() = default;
    virtual void after(double milliseconds, std::function<void()> work) = 0;
};

// Runs the work on `queue` after the delay.
class DispatchScheduler final : public Scheduling {
public:
    explicit DispatchScheduler(SerialQueue& queue) : queue_(queue) {}
    void after(double milliseconds, std::function<void()> work) override;

private:
    SerialQueue& queue_;
};

class WatchCoalescer : public std::enable_shared_from_this<WatchCoalescer> {
public:
    using Deliver = std::function<void(std::vector<std::string>)>;

    WatchCoalescer(double latencyMs, std::shared_ptr<Scheduling> scheduler) : latencyMs_(latencyMs), scheduler_(std::move(scheduler)) {}

    void setDeliver(Deliver deliver) { deliver_ = std::move(deliver); }
    // Adds the paths; the first paths after a flush schedule the next one.
    void add(const std::vector<std::string>& paths);
    // Hands the gathered paths over, sorted; nothing when none are.
    void flush();

private:
    double latencyMs_;
    std::shared_ptr<Scheduling> scheduler_;
    std::set<std::string> pending_;
    bool flushScheduled_ = false;
    Deliver deliver_;
};

}  // namespace vazadar
