#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vazadar {

namespace {
class NotifierWatch final : public MainQueue::Watch {
public:
    NotifierWatch(int fd, std::function<void()> onReadable) : notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [callback = std::move(onReadable)] { callback(); });
    }

private:
    QSocketNotifier notifier_;
};
}  // namespace

QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>()) {}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_.get(), std::move(work), Qt::QueuedConnection);
}

void QtMainQueue::postAfter(double seconds, std::function<void()> work) {
    double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 86400.0 * 24) : 0.0;
    auto delay = std::chrono::milliseconds(static_cast<int64_t>(std::ceil(clamped * 1000)));
    QObject* context = context_.get();
    // A timer starts on the thread of its context, so other threads hand it over first.
    auto start = [context, delay, work = std::move(work)]() mutable {
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(work));
    };
    if (isCurrent()) {
        start();
    } else {
        QMetaObject::invokeMethod(context, std::move(start), Qt::QueuedConnection);
    }
}

std::unique_ptr<MainQueue::Watch> QtMainQueue::watchReadable(int fd, std::function<void()> onReadable) {
    return std::make_unique<NotifierWatch>(fd, std::move(onReadable));
}

bool QtMainQueue::isCurrent() const { return QThread::currentThread() == context_->thread(); }

}  // namespace vazadar
