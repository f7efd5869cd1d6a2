#include "Vazadar/VazadarUI/Settings/Keypad/KeypadDeviceRow.hpp"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/KeypadPageRules.hpp"
#include "Vazadar/VazadarUI/Settings/Keypad/KeypadCard.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/DeviceSlot.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/PhoneDevice.hpp"

namespace vazadar {

namespace {

// The phone card's place until the phone pad settings fill it: the phone without a frame.
DeviceCard* makePhoneCard() {
    auto* card = new DeviceCard(QStringLiteral("Phone"), std::nullopt, QColor(), nullptr);
    card->setObjectName(QStringLiteral("phone"));
    DeviceSlotLayout layout{DeviceSlotLayout::phoneShare, DeviceSlotLayout::phoneAspect};
    auto* slot = new pictures::DeviceSlot(layout, new pictures::PhoneDevice, card);
    static_cast<QVBoxLayout*>(card->layout())->insertWidget(1, slot);
    return card;
}

}  // namespace

KeypadDeviceRow::KeypadDeviceRow(std::shared_ptr<KeypadPageHost> host, bool still, std::vector<SessionSnapshot> samples,
                                 std::optional<bool> phoneCardShown, QWidget* parent)
    : QWidget(parent),
      host_(std::move(host)),
      phoneCardShown_(phoneCardShown),
      keypad_(new KeypadCard(host_, still, std::move(samples), this)),
      phone_(makePhoneCard()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(keypad_, 1, Qt::AlignTop);
    phone_->setParent(this);
    row->addWidget(phone_, 1, Qt::AlignTop);
    refresh();
}

KeypadDeviceRow::~KeypadDeviceRow() { setPreviewClient(false); }

void KeypadDeviceRow::refresh() {
    keypad_->refresh();
    phone_->setVisible(KeypadPageRules::phoneCardShown(phoneCardShown_, host_->accountAvailable()));
}

void KeypadDeviceRow::setFocusedDevice(std::optional<SettingsDeviceFocus> device) {
    keypad_->setFocusBorder(device == SettingsDeviceFocus::keypad);
    phone_->setFocusBorder(device == SettingsDeviceFocus::phone);
}

void KeypadDeviceRow::setPreviewClient(bool active) {
    if (previewClient_ == active) return;
    previewClient_ = active;
    host_->setPreviewClient(active);
}

void KeypadDeviceRow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) setPreviewClient(true);
    QWidget::showEvent(event);
}

void KeypadDeviceRow::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) setPreviewClient(false);
    QWidget::hideEvent(event);
}

}  // namespace vazadar
