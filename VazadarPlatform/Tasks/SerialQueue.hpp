#pragma once
// A serial queue: one io_context run by one dedicated, labelled thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace vazadar {

class SerialQueue;

// A timer on a queue; cancel() stops it from firing (safe from any thread).
class QueueTimer {
public:
    void cancel();
    bool isCancelled() const { return cancelled_->load(); }

private:
    friend class SerialQueue;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<boost::asio::steady_timer> timer_;
    std::weak_ptr<void> state_;
};

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();  // stop(); joins unless called on the queue itself (then detaches)
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Queues `work`. False when the queue has stopped: the work is dropped unrun, here.
    // Work queued before a stop that has not started by then is dropped unrun when the
    // queue goes. Safe from any thread, also while the queue stops from its own work.
    bool async(std::function<void()> work);
    // Runs `work` after `seconds` (negative or NaN counts as 0).
    std::shared_ptr<QueueTimer> asyncAfter(double seconds, std::function<void()> work);
    // Runs `work` every `seconds` until the timer is cancelled; first run after one interval.
    std::shared_ptr<QueueTimer> repeating(double seconds, std::function<void()> work);

    // Runs `work` on the queue and waits for it. Runs inline when already on this queue, and
    // when the queue is stopped (also if it stops while the work is still waiting).
    template <class F>
    auto sync(F&& work) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            runSync([&] { work(); });
        } else {
            std::optional<R> result;
            runSync([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    bool isCurrent() const;
    // The queue the calling thread runs, or null.
    static SerialQueue* current();

    // Stops the loop; work not yet started is dropped. Idempotent.
    void stop();
    bool isStopped() const;

    boost::asio::io_context& context();

    struct State;

private:
    void runSync(const std::function<void()>& work);
    std::shared_ptr<QueueTimer> newTimer();

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace vazadar
