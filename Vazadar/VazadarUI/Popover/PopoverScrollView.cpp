#include "Vazadar/VazadarUI/Popover/PopoverScrollView.hpp"

#include <QWheelEvent>

#include "Vazadar/VazadarUI/Popover/PopoverInputMonitor.hpp"

namespace vazadar {

PopoverScrollView::PopoverScrollView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void PopoverScrollView::wheelEvent(QWheelEvent* event) {
    event->accept();
    const double distance = PopoverInputMonitor::wheelPoints(*event).y();
    if (distance != 0 && onScroll_) onScroll_(distance);
}

}  // namespace vazadar
