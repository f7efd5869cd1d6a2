#include "Vazadar/VazadarUI/Settings/Pictures/DeviceSlot.hpp"

#include <QEvent>

#include <cmath>

namespace vazadar::pictures {

DeviceSlot::DeviceSlot(DeviceSlotLayout layout, DevicePicture* picture, QWidget* parent)
    : QWidget(parent), layout_(layout), picture_(picture) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    placePicture();
}

DeviceSlot::~DeviceSlot() {
    if (picture_) picture_->deleteLater();
}

int DeviceSlot::heightForWidth(int width) const { return int(layout_.size(double(width)).height); }

QSize DeviceSlot::sizeHint() const {
    const auto size = layout_.size(std::nullopt);
    return QSize(int(std::ceil(size.width)), int(size.height));
}

QSize DeviceSlot::minimumSizeHint() const { return QSize(0, 0); }

bool DeviceSlot::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            placePicture();
            break;
        default:
            break;
    }
    return handled;
}

void DeviceSlot::placePicture() {
    if (!picture_) return;
    QWidget* host = parentWidget();
    if (!host) {
        // Kept out of sight until the slot has a parent to share.
        if (picture_->parentWidget() != this) picture_->setParent(this);
        picture_->hide();
        return;
    }
    if (picture_->parentWidget() != host) picture_->setParent(host);
    const QRect slot = geometry();
    const auto frame = layout_.place({double(slot.x()), double(slot.y()), double(slot.width()), double(slot.height())});
    picture_->place(QRect(int(std::lround(frame.x)), int(std::lround(frame.y)), int(frame.width), int(frame.height)));
    picture_->stackUnder(this);
    picture_->setVisible(isVisibleTo(host));
}

}  // namespace vazadar::pictures
