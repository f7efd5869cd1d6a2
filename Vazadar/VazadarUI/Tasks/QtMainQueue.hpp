#pragma once
// The main queue on Qt's event loop: queued calls, single-shot timers and socket notifiers
// on the thread of the application object.
#include <QObject>

#include <memory>

#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

class QtMainQueue final : public MainQueue {
public:
    // Construct on the main thread, after the application object.
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(std::function<void()> work) override;
    void postAfter(double seconds, std::function<void()> work) override;
    std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) override;
    bool isCurrent() const override;

private:
    std::unique_ptr<QObject> context_;
};

}  // namespace vazadar
