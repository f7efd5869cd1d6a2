#include "Vazadar/VazadarUI/Agents/HueRing.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "Vazadar/VazadarApp/Agents/HueRingGeometry.hpp"
#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QPointF at(QPointF centre, double radius, double hue) {
    const double a = (hue - 90) * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

}  // namespace

HueRing::HueRing(Values values, double size, std::function<void(double)> onChange, std::function<void(double)> onCommit,
                 QWidget* parent)
    : QWidget(parent), values_(std::move(values)), size_(size), onChange_(std::move(onChange)), onCommit_(std::move(onCommit)) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Base hue"));
    updateAccessibleValue();
}

void HueRing::setValues(Values values) {
    values_ = std::move(values);
    updateAccessibleValue();
    update();
}

void HueRing::updateAccessibleValue() {
    setAccessibleDescription(QString::fromStdString(fmt::format("{:.0f} degrees", values_.hue)));
}

void HueRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::of(this).isDark;
    const QPointF c(width() / 2.0, height() / 2.0);
    const double R = std::min(width(), height()) / 2.0 - 7, r = R - 17;
    const QColor track = dark ? QColor(42, 36, 32) : QColor(224, 215, 203);
    const auto& colours = HueRingGeometry::segmentColours(values_.templateSpec);
    for (size_t i = 0; i < colours.size(); ++i) {
        const double from = 3.0 * double(i) - 0.25, to = 3.0 * double(i) + 3.25;
        QPainterPath segment;
        segment.moveTo(at(c, R, from));
        segment.lineTo(at(c, R, (from + to) / 2));
        segment.lineTo(at(c, R, to));
        segment.lineTo(at(c, r, to));
        segment.lineTo(at(c, r, (from + to) / 2));
        segment.lineTo(at(c, r, from));
        segment.closeSubpath();
        const double centre = HueRingGeometry::segmentHue(int(i));
        p.fillPath(segment, HueRingGeometry::inErrorBand(centre) ? track : AgentsPageStyle::rgb(colours[i]));
    }
    p.setPen(QPen(dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 20), 1));
    for (int k = 0; k < 15; ++k) {
        const double a = 346 + 6.0 * k;
        p.drawLine(at(c, r + 2, a), at(c, R - 2, a + 5));
    }
    p.setPen(QPen(dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 20), 0.75));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, R, R);
    p.drawEllipse(c, r, r);
    QPen tick(dark ? QColor(156, 143, 128) : QColor(106, 95, 83), 1.5);
    tick.setCapStyle(Qt::RoundCap);
    p.setPen(tick);
    p.drawLine(at(c, R + 1.5, HueRingGeometry::flipHue), at(c, R + 6.5, HueRingGeometry::flipHue));
    QPainterPath arc;
    arc.moveTo(at(c, R + 2.5, 205));
    for (int h = 206; h <= 215; ++h) arc.lineTo(at(c, R + 2.5, h));
    p.setPen(QPen(dark ? QColor(255, 255, 255, 71) : QColor(0, 0, 0, 64), 1));
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(107, 96, 85) : QColor(154, 142, 129));
    p.drawEllipse(at(c, r - 5, values_.defaultHue), 2, 2);
    const QPointF knob = at(c, (R + r) / 2, values_.hue);
    const double k = (R - r) / 2 + 3;
    p.setBrush(QColor(0, 0, 0, dark ? 115 : 46));
    p.drawEllipse(knob, k + 2, k + 2);
    p.setBrush(AgentsPageStyle::rgb(values_.knobColour));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(knob, k, k);
}

void HueRing::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    if (onChange_) onChange_(HueRingGeometry::dragHue(event->position().x(), event->position().y(), size_));
}

void HueRing::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && onChange_) onChange_(HueRingGeometry::dragHue(event->position().x(), event->position().y(), size_));
}

void HueRing::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    dragging_ = false;
    if (onCommit_) onCommit_(HueRingGeometry::dragHue(event->position().x(), event->position().y(), size_));
}

void HueRing::keyPressEvent(QKeyEvent* event) {
    double by = 0;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up) by = 5;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down) by = -5;
    if (by == 0) return QWidget::keyPressEvent(event);
    if (onCommit_) onCommit_(HueRingGeometry::step(values_.hue, by));
}

}  // namespace vazadar
