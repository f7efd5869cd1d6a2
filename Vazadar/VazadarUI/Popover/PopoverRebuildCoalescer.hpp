#pragma once
// Turns a burst of controller changes into one popover rebuild: the first change of an
// event-loop turn queues the rebuild, later ones in the same turn join it. Main thread only.
#include <QObject>

#include <functional>

namespace vazadar {

class PopoverRebuildCoalescer : public QObject {
public:
    explicit PopoverRebuildCoalescer(std::function<void()> rebuild, QObject* parent = nullptr);

    // A change: queues one rebuild unless one is already queued.
    void changed();
    bool pending() const { return pending_; }

private:
    std::function<void()> rebuild_;
    bool pending_ = false;
};

}  // namespace vazadar
