#include "Vazadar/VazadarUI/Popover/PopoverRebuildCoalescer.hpp"

#include <QMetaObject>

namespace vazadar {

PopoverRebuildCoalescer::PopoverRebuildCoalescer(std::function<void()> rebuild, QObject* parent)
    : QObject(parent), rebuild_(std::move(rebuild)) {}

void PopoverRebuildCoalescer::changed() {
    if (pending_) return;
    pending_ = true;
    // Queued on this object: dropped with it when the popover goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            if (rebuild_) rebuild_();
        },
        Qt::QueuedConnection);
}

}  // namespace vazadar
