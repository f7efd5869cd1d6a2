#include "VazadarDevice/Writer/WriterThread.hpp"

#include <chrono>

#include "VazadarPlatform/Tasks/ThreadName.hpp"

namespace vazadar {

WriterThread::WriterThread(std::shared_ptr<FrameWriter> writer, std::shared_ptr<DeviceClock> clock)
    : writer_(std::move(writer)), clock_(std::move(clock)) {}

WriterThread::~WriterThread() {
    stop();
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }
}

void WriterThread::start() {
    std::lock_guard guard(stateLock_);
    if (started_ || stopped_) return;
    started_ = true;
    thread_ = std::thread([this] {
        setCurrentThreadName("KeypadWriter");
        run();
    });
}

void WriterThread::wake() { work_.release(); }

void WriterThread::stop() {
    {
        std::lock_guard guard(stateLock_);
        stopped_ = true;
    }
    work_.release();
}

bool WriterThread::stopped() {
    std::lock_guard guard(stateLock_);
    return stopped_;
}

void WriterThread::run() {
    FrameWriter& w = *writer_;
    while (!stopped()) {
        bool waitForSignal = false;
        uint64_t wakeAt = 0;
        const uint64_t now = clock_->now();
        if (!w.cycleLock_.try_lock()) {
            wakeAt = now;
        } else {
            {
                std::lock_guard guard(w.lock_);
                const uint64_t resync = w.resyncAfter_.value_or(0);
                if (!w.enabled_) {
                    waitForSignal = true;
                } else if (!w.order_.empty()) {
                    wakeAt = std::max(w.nextCycleAt_, resync);
                } else if (w.pendingAcks_.empty() && !w.resyncAfter_) {
                    if (!w.nextRefreshAt_) waitForSignal = true;
                    else wakeAt = std::max(*w.nextRefreshAt_, w.nextCycleAt_);
                } else {
                    wakeAt = std::max(w.nextCycleAt_, resync);
                }
            }
            w.cycleLock_.unlock();
        }
        if (waitForSignal) {
            work_.acquire();
        } else if (wakeAt <= clock_->now()) {
            w.runCycle();
        } else {
            uint64_t wait = satSub(wakeAt, clock_->now());
            constexpr uint64_t cap = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            (void)work_.try_acquire_for(std::chrono::nanoseconds(static_cast<int64_t>(std::min(wait, cap))));
        }
    }
}

}  // namespace vazadar
