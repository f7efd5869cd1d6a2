#include "Vazadar/VazadarUI/Popover/PopoverInputMonitor.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"

namespace vazadar {

PopoverInputMonitor::PopoverInputMonitor(PopoverPressRegistry& presses, QObject* parent)
    : QObject(parent), presses_(&presses) {
    swipes_.keyHeld = [this] { return presses_->anyPressing(); };
    swipes_.page = [this](int steps) { page_(steps); };
}

PopoverInputMonitor::~PopoverInputMonitor() { monitor(nullptr); }

void PopoverInputMonitor::apply(std::function<void(int)> page, std::function<void(bool)> scrollGesture,
                                std::function<void()> escape) {
    page_ = std::move(page);
    swipes_.scrollGesture = std::move(scrollGesture);
    escape_ = std::move(escape);
}

void PopoverInputMonitor::monitor(QWidget* window) {
    if (window_ == window) return;
    if (qApp) qApp->removeEventFilter(this);
    if (window_) swipes_.reset();
    window_ = window;
    if (window_ && qApp) qApp->installEventFilter(this);
}

QPointF PopoverInputMonitor::wheelPoints(const QWheelEvent& event) {
    if (!event.pixelDelta().isNull()) return QPointF(event.pixelDelta());
    return QPointF(event.angleDelta()) / 120.0 * 16.0;
}

bool PopoverInputMonitor::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!window_ || !widget || widget->window() != window_) return false;
    if (type == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF points = wheelPoints(*wheel);
        PopoverSwipeTracker::Event swipe;
        swipe.phased = wheel->phase() != Qt::NoScrollPhase;
        swipe.began = wheel->phase() == Qt::ScrollBegin;
        swipe.ending = wheel->phase() == Qt::ScrollEnd;
        swipe.deltaX = points.x();
        swipe.deltaY = points.y();
        swipe.timestamp = double(wheel->timestamp()) / 1000.0;
        return swipes_.handle(swipe);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    switch (key->key()) {
        case Qt::Key_Escape:
            presses_->cancelAll();
            escape_();
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (!presses_->anyPressing()) page_(key->key() == Qt::Key_PageUp ? -1 : 1);
            return true;
        default: return false;
    }
}

}  // namespace vazadar
