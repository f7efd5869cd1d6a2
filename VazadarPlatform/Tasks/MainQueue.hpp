#pragma once
// The main thread's queue: work, one-shot timers and descriptor watches that run on the
// thread that runs the loop. Qt's event loop in the application, RunLoopMainQueue in tests
// and tools.
#include <functional>
#include <memory>

#include "VazadarPlatform/Tasks/MainTimer.hpp"

namespace vazadar {

class MainQueue {
public:
    // A readable-descriptor watch; destroying it stops the watch (on the main thread).
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    virtual ~MainQueue() = default;

    // Runs `work` later on the main thread, never inside the caller. Any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` once, `seconds` from now, on the main thread. Any thread.
    virtual void postAfter(double seconds, std::function<void()> work) = 0;
    // Calls `onReadable` on the main thread while `fd` is readable, until the watch goes.
    // Main thread only; the descriptor must outlive the watch.
    virtual std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) = 0;
    // True on the main thread.
    virtual bool isCurrent() const = 0;

    // A one-shot timer whose action runs on the main thread unless invalidated first.
    MainTimer schedule(double seconds, std::function<void()> action);
};

}  // namespace vazadar
