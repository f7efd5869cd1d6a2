#include "Vazadar/VazadarUI/Popover/SplitRequestCardRenderQueue.hpp"

#include <QCoreApplication>
#include <QPointer>

#include "Vazadar/VazadarUI/Popover/PopoverImage.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarRender/Split/SplitFocusRenderer.hpp"

namespace vazadar {

SplitRequestCardRenderQueue::SplitRequestCardRenderQueue(Drawer drawer, QObject* parent)
    : QObject(parent),
      drawer_(std::move(drawer)),
      metrics_(std::make_unique<SplitFocusRenderer>()),
      queue_(std::make_unique<SerialQueue>("vazadar.split-request-card")) {
    if (!drawer_) {
        // Used only on the card's queue.
        auto renderer = std::make_shared<SplitFocusRenderer>();
        drawer_ = [renderer](const Job& job) {
            return PopoverImage::copy(renderer->request(job.content, job.width, job.height, job.scale, job.scroll));
        };
    }
}

SplitRequestCardRenderQueue::~SplitRequestCardRenderQueue() { queue_.reset(); }

double SplitRequestCardRenderQueue::maxScroll(const SplitRequestContent& content, int64_t width, int64_t height,
                                              double scale) {
    return std::max(0.0, metrics_->requestScrollMax(content, width, height, scale));
}

void SplitRequestCardRenderQueue::renderNext() {
    if (busy_ || !pending_) return;
    Job job = std::move(*pending_);
    pending_.reset();
    busy_ = true;
    QPointer<SplitRequestCardRenderQueue> self(this);
    queue_->async([drawer = drawer_, job = std::move(job), self]() mutable {
        QImage image = drawer(job);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, image = std::move(image)]() mutable {
                if (self) self->finish(std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void SplitRequestCardRenderQueue::finish(QImage image) {
    image_ = std::move(image);
    busy_ = false;
    if (onImage_) onImage_();
    renderNext();
}

}  // namespace vazadar
