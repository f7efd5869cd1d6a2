#include "Vazadar/VazadarUI/Popover/PopoverPressView.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"

namespace vazadar {

namespace {

bool isPressKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }

}  // namespace

PopoverPressView::PopoverPressView(PopoverPressRegistry& registry, QWidget* parent)
    : QWidget(parent), registry_(&registry) {
    registry_->add(this);
    setFocusPolicy(Qt::NoFocus);
}

PopoverPressView::~PopoverPressView() { cancelPress(); }

void PopoverPressView::apply(bool enabled, std::function<bool()> begin, std::function<void()> end,
                             std::function<void()> cancel) {
    begin_ = std::move(begin);
    end_ = std::move(end);
    cancel_ = std::move(cancel);
    enabled_ = enabled;
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (!enabled) cancelPress();
}

void PopoverPressView::cancelPress() {
    if (!pressing_) return;
    pressing_ = false;
    if (cancel_) cancel_();
}

void PopoverPressView::mousePressEvent(QMouseEvent* event) {
    const bool contextClick = event->button() == Qt::RightButton ||
                              (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (contextClick) {
        event->ignore();  // the square below shows its menu
        return;
    }
    event->accept();
    if (event->button() != Qt::LeftButton || !enabled_ || pressing_) return;
    setFocus(Qt::MouseFocusReason);
    pressing_ = begin_ && begin_();
}

void PopoverPressView::mouseMoveEvent(QMouseEvent* event) {
    if (pressing_ && !rect().contains(event->position().toPoint())) cancelPress();
}

void PopoverPressView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressing_) return;
    pressing_ = false;
    if (enabled_ && rect().contains(event->position().toPoint())) {
        if (end_) end_();
    } else if (cancel_) {
        cancel_();
    }
}

void PopoverPressView::keyPressEvent(QKeyEvent* event) {
    if (!enabled_ || event->isAutoRepeat()) return;
    const int key = event->key();
    if (isPressKey(key)) {
        if (!pressing_) pressing_ = begin_ && begin_();
        return;
    }
    switch (key) {
        case Qt::Key_Tab: focusNextPrevChild(true); return;
        case Qt::Key_Backtab: focusNextPrevChild(false); return;
        case Qt::Key_Left: cancelPress(); moveFocus(Direction::left); return;
        case Qt::Key_Right: cancelPress(); moveFocus(Direction::right); return;
        case Qt::Key_Up: cancelPress(); moveFocus(Direction::up); return;
        case Qt::Key_Down: cancelPress(); moveFocus(Direction::down); return;
        default: QWidget::keyPressEvent(event);
    }
}

void PopoverPressView::keyReleaseEvent(QKeyEvent* event) {
    // X11 auto-repeat sends release and press pairs; only the real release ends a hold.
    if (event->isAutoRepeat()) return;
    if (isPressKey(event->key())) {
        if (!pressing_) return;
        pressing_ = false;
        if (end_) end_();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void PopoverPressView::focusOutEvent(QFocusEvent* event) {
    cancelPress();
    QWidget::focusOutEvent(event);
}

void PopoverPressView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) cancelPress();
    QWidget::changeEvent(event);
}

bool PopoverPressView::event(QEvent* event) {
    if (event->type() == QEvent::ParentAboutToChange || event->type() == QEvent::Hide) cancelPress();
    return QWidget::event(event);
}

void PopoverPressView::moveFocus(Direction direction) {
    const QRect mine(mapTo(window(), QPoint(0, 0)), size());
    const QPointF centre = QRectF(mine).center();
    PopoverPressView* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const auto& view : registry_->liveViews()) {
        if (view == this || !view->enabled_ || view->window() != window()) continue;
        const QRect theirs(view->mapTo(view->window(), QPoint(0, 0)), view->size());
        const QPointF delta = QRectF(theirs).center() - centre;
        // Widget y grows downwards.
        double along = 0, across = 0;
        switch (direction) {
            case Direction::left: along = -delta.x(), across = delta.y(); break;
            case Direction::right: along = delta.x(), across = delta.y(); break;
            case Direction::down: along = delta.y(), across = delta.x(); break;
            case Direction::up: along = -delta.y(), across = delta.x(); break;
        }
        if (along <= 1) continue;
        const double score = along + 4 * std::abs(across);
        if (score < bestScore) bestScore = score, best = view;
    }
    if (best) best->setFocus(Qt::OtherFocusReason);
}

}  // namespace vazadar
