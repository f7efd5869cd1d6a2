#pragma once
// A plain main queue for tests and tools: the thread that constructs it runs its loop with
// run(), runUntil() or runPending(); other threads post to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "VazadarPlatform/Tasks/MainQueue.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"

namespace vazadar {

class RunLoopMainQueue final : public MainQueue {
public:
    RunLoopMainQueue();
    ~RunLoopMainQueue() override;
    RunLoopMainQueue(const RunLoopMainQueue&) = delete;
    RunLoopMainQueue& operator=(const RunLoopMainQueue&) = delete;

    void post(std::function<void()> work) override;
    void postAfter(double seconds, std::function<void()> work) override;
    std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) override;
    bool isCurrent() const override;

    // Runs until stop() (from any thread, or from work on this queue).
    void run();
    void stop();
    // Runs until `done` answers true, checked after each pass, or `timeoutSeconds` passed;
    // returns the last answer of `done`.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Runs the work and timers due now and the watches that are readable, without waiting.
    void runPending();

private:
    class FDWatch;
    struct WatchEntry {
        int fd = -1;
        std::function<void()> onReadable;
    };

    // One pass: due work, then a poll of at most `waitSeconds` (negative: until woken).
    void runOnce(double waitSeconds);
    void removeWatch(uint64_t id);

    const std::thread::id owner_;
    WakeEvent wake_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> timers_;
    uint64_t nextTimer_ = 0;
    bool stopped_ = false;
    // Main thread only.
    std::map<uint64_t, WatchEntry> watches_;
    uint64_t nextWatch_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
