#pragma once
// A parallel loop over a fixed set of threads owned by the caller: perform(n, body) runs
// body(0..n-1), the calling thread taking part, and returns when all are done. Threads
// live as long as the object, so their per-thread text caches stay warm between frames.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vazadar {

class ConcurrentPerform {
public:
    explicit ConcurrentPerform(unsigned helpers);
    ~ConcurrentPerform();
    ConcurrentPerform(const ConcurrentPerform&) = delete;
    ConcurrentPerform& operator=(const ConcurrentPerform&) = delete;

    void perform(int64_t count, const std::function<void(int64_t)>& body);
    // Helpers for a machine: one less than the cores, at most eight, at least one.
    static unsigned defaultHelpers();

private:
    void helperLoop();
    void runItems();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    const std::function<void(int64_t)>* body_ = nullptr;
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> next_{0};
    int64_t finished_ = 0;
    uint64_t generation_ = 0;
    int64_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace vazadar
