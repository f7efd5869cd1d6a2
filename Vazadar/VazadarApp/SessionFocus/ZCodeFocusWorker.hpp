#pragma once
// Runs desktop-app focus jobs one at a time on its own queue. Starting a job cancels the
// previous one's budget, so a running job stops at its next budget check and a job still
// waiting behind it never starts.
#include <functional>
#include <memory>
#include <mutex>

#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusBudget.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

class ZCodeFocusWorker {
public:
    using Job = std::function<void(ZCodeFocusBudget&)>;

    // The queue label: the identifier prefix followed by ".app.zcode-focus".
    static std::string queueLabel();

    // `clock` replaces the monotonic clock of the budgets (tests).
    explicit ZCodeFocusWorker(ZCodeFocusBudget::Clock clock = {});
    // Cancels the current job and lets the queue finish.
    ~ZCodeFocusWorker();
    ZCodeFocusWorker(const ZCodeFocusWorker&) = delete;
    ZCodeFocusWorker& operator=(const ZCodeFocusWorker&) = delete;

    // Cancels the previous job and runs `job` on the queue with a new budget of `seconds`.
    // Returns that budget.
    std::shared_ptr<ZCodeFocusBudget> start(double seconds, Job job);
    void cancel();

    SerialQueue& queue() { return queue_; }

private:
    ZCodeFocusBudget::Clock clock_;
    std::mutex lock_;
    std::shared_ptr<ZCodeFocusBudget> current_;
    SerialQueue queue_;
};

}  // namespace vazadar
