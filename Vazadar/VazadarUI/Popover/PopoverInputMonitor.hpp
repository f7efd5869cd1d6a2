#pragma once
// Watches a popover window's keys and wheel before its widgets do: Escape cancels held keys
// and calls escape; Page Up and Page Down page while no key is held; horizontal swipes page
// once each. Main thread only.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "Vazadar/VazadarUI/Popover/PopoverSwipeTracker.hpp"

class QWheelEvent;

namespace vazadar {

class PopoverPressRegistry;

class PopoverInputMonitor : public QObject {
public:
    // `presses` is the popover's, and outlives the monitor.
    explicit PopoverInputMonitor(PopoverPressRegistry& presses, QObject* parent = nullptr);
    ~PopoverInputMonitor() override;

    void apply(std::function<void(int)> page, std::function<void(bool)> scrollGesture, std::function<void()> escape);
    // Watches `window` (nothing for none); leaving a window ends its swipe.
    void monitor(QWidget* window);

    // Points of one wheel event: pixel deltas when precise, else 16 points a notch.
    static QPointF wheelPoints(const QWheelEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PopoverPressRegistry* presses_;
    QPointer<QWidget> window_;
    std::function<void()> escape_ = [] {};
    std::function<void(int)> page_ = [](int) {};
    PopoverSwipeTracker swipes_;
};

}  // namespace vazadar
