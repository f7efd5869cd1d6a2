#pragma once
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

#include "VazadarDevice/Writer/DeviceClock.hpp"
#include "VazadarDevice/Writer/FrameWriter.hpp"

namespace vazadar {

// The dedicated thread ("KeypadWriter") that runs the writer's cycles.
class WriterThread {
public:
    WriterThread(std::shared_ptr<FrameWriter> writer, std::shared_ptr<DeviceClock> clock);
    ~WriterThread();  // stops and joins

    void start();
    void wake();
    void stop();

private:
    void run();
    bool stopped();

    std::shared_ptr<FrameWriter> writer_;
    std::shared_ptr<DeviceClock> clock_;
    std::mutex stateLock_;
    std::counting_semaphore<> work_{0};
    bool stopped_ = false;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace vazadar
