#include "VazadarPlatform/Tasks/SerialQueue.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "VazadarPlatform/Tasks/ThreadName.hpp"

namespace vazadar {

namespace {
thread_local SerialQueue* currentQueue = nullptr;

std::chrono::nanoseconds toDuration(double seconds) {
    if (!(seconds > 0)) return std::chrono::nanoseconds(0);
    if (seconds > 1e9) seconds = 1e9;  // about 31 years: effectively never
    return std::chrono::nanoseconds(static_cast<int64_t>(seconds * 1e9));
}
}  // namespace

struct SerialQueue::State {
    // No single-thread hint: with it, work posted from a running job waits in a thread-private
    // list until the job returns, behind work other threads posted meanwhile.
    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
    std::atomic<bool> stopped{false};
    std::mutex stopMutex;
};

void QueueTimer::cancel() {
    cancelled_->store(true);
    auto state = std::static_pointer_cast<SerialQueue::State>(state_.lock());
    if (state && timer_) {
        auto timer = timer_;
        boost::asio::post(state->io, [timer] { timer->cancel(); });
    }
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    auto state = state_;
    thread_ = std::thread([this, state, name = label_]() mutable {
        currentQueue = this;
        setCurrentThreadName(name);
        state->io.run();
        currentQueue = nullptr;
    });
}

SerialQueue::~SerialQueue() {
    stop();
}

void SerialQueue::stop() {
    std::thread thread;
    {
        std::lock_guard lock(state_->stopMutex);
        if (!state_->stopped.exchange(true)) {
            state_->guard.reset();
            state_->io.stop();
        }
        thread = std::move(thread_);
    }
    if (thread.joinable()) {
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }
}

bool SerialQueue::isStopped() const { return state_->stopped.load(); }

boost::asio::io_context& SerialQueue::context() { return state_->io; }

bool SerialQueue::isCurrent() const { return currentQueue == this; }

SerialQueue* SerialQueue::current() { return currentQueue; }

bool SerialQueue::async(std::function<void()> work) {
    {
        // Under the stop lock: a post either precedes the stop or is refused.
        std::lock_guard lock(state_->stopMutex);
        if (!state_->stopped.load()) {
            boost::asio::post(state_->io, std::move(work));
            return true;
        }
    }
    work = nullptr;  // dropped outside the lock: its captures may post again
    return false;
}

std::shared_ptr<QueueTimer> SerialQueue::newTimer() {
    auto handle = std::make_shared<QueueTimer>();
    handle->state_ = state_;
    handle->timer_ = std::make_shared<boost::asio::steady_timer>(state_->io);
    return handle;
}

std::shared_ptr<QueueTimer> SerialQueue::asyncAfter(double seconds, std::function<void()> work) {
    auto handle = newTimer();
    auto timer = handle->timer_;
    auto cancelled = handle->cancelled_;
    bool queued = async([timer, cancelled, seconds, work = std::move(work)]() mutable {
        timer->expires_after(toDuration(seconds));
        timer->async_wait([timer, cancelled, work = std::move(work)](const boost::system::error_code& ec) {
            if (ec || cancelled->load()) return;
            work();
        });
    });
    if (!queued) cancelled->store(true);
    return handle;
}

namespace {
void arm(const std::shared_ptr<boost::asio::steady_timer>& timer, std::shared_ptr<std::atomic<bool>> cancelled,
         std::chrono::nanoseconds interval, std::shared_ptr<std::function<void()>> work) {
    timer->expires_after(interval);
    timer->async_wait([timer, cancelled, interval, work](const boost::system::error_code& ec) {
        if (ec || cancelled->load()) return;
        (*work)();
        if (!cancelled->load()) arm(timer, cancelled, interval, work);
    });
}
}  // namespace

std::shared_ptr<QueueTimer> SerialQueue::repeating(double seconds, std::function<void()> work) {
    auto handle = newTimer();
    auto timer = handle->timer_;
    auto cancelled = handle->cancelled_;
    auto interval = std::max<std::chrono::nanoseconds>(toDuration(seconds), std::chrono::milliseconds(1));
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    if (!async([timer, cancelled, interval, shared] { arm(timer, cancelled, interval, shared); })) cancelled->store(true);
    return handle;
}

void SerialQueue::runSync(const std::function<void()>& work) {
    if (isCurrent() || state_->stopped.load()) {
        work();
        return;
    }
    struct Waiter {
        std::mutex mutex;
        std::condition_variable cv;
        bool started = false;
        bool done = false;
        bool abandoned = false;
    };
    auto waiter = std::make_shared<Waiter>();
    const std::function<void()>* workPtr = &work;
    boost::asio::post(state_->io, [waiter, workPtr] {
        {
            std::lock_guard lock(waiter->mutex);
            if (waiter->abandoned) return;
            waiter->started = true;
        }
        (*workPtr)();
        {
            std::lock_guard lock(waiter->mutex);
            waiter->done = true;
        }
        waiter->cv.notify_all();
    });
    std::unique_lock lock(waiter->mutex);
    while (!waiter->done) {
        waiter->cv.wait_for(lock, std::chrono::milliseconds(20));
        if (!waiter->done && !waiter->started && state_->stopped.load()) {
            waiter->abandoned = true;
            lock.unlock();
            work();
            return;
        }
    }
}

}  // namespace vazadar
