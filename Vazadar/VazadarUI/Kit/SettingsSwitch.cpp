#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

SettingsSwitch::SettingsSwitch(const QString& label, bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(label);
    setText(label);
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    slide_.setDuration(120);
    slide_.setEasingCurve(QEasingCurve::OutQuad);
    connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knob_ = value.toDouble();
        update();
    });
    setChecked(on);
    slide_.stop();
    knob_ = on ? 1 : 0;
}

void SettingsSwitch::checkStateSet() {
    // Set from code: no slide when the switch is not on screen.
    if (isVisible()) slideTo(isChecked() ? 1 : 0);
    else knob_ = isChecked() ? 1 : 0;
    update();
}

void SettingsSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    slideTo(isChecked() ? 1 : 0);
}

void SettingsSwitch::slideTo(double target) {
    slide_.stop();
    slide_.setStartValue(knob_);
    slide_.setEndValue(target);
    slide_.start();
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, drawnOpacity(), [this](QPainter& painter) { paintFace(painter); });
}

void SettingsSwitch::paintFace(QPainter& painter) {
    const Theme theme = Theme::of(this);
    const QRectF track(0, 0, trackWidth, trackHeight);
    const bool on = isChecked();
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? theme.gold : theme.hairStrong);
    painter.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);

    constexpr double inset = 3;
    const double travel = trackWidth - 2 * inset - knobDiameter;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double position = rtl ? 1 - knob_ : knob_;
    const QRectF knob(inset + travel * position, inset, knobDiameter, knobDiameter);
    QColor fill = Qt::white;
    if (theme.isDark) fill = on ? theme.window : theme.secondaryText();
    if (!theme.isDark) {
        // A soft shadow one point below the knob.
        painter.setBrush(QColor::fromRgbF(31 / 255.0f, 25 / 255.0f, 19 / 255.0f, 0.3f));
        painter.drawEllipse(knob.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    painter.setBrush(fill);
    painter.drawEllipse(knob);
}

}  // namespace vazadar
