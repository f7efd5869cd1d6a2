#include "Vazadar/VazadarUI/Popover/PagerStatusSegment.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerGlyphParts.hpp"
#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"

namespace vazadar {

using Segment = PagerBarMetrics::StatusSegment;

PagerStatusSegment::PagerStatusSegment(Segment segment, std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QAbstractButton(parent), segment_(segment), centres_(std::move(centres)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PagerStatusSegment::apply(const PagerBarMetrics& metrics, PagerDeviceStatusTone tone, CheckSetupStatus status) {
    metrics_ = metrics;
    tone_ = tone;
    status_ = status;
    const double side = 36 * metrics.scale();
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    update();
}

PagerStatusSegment::State PagerStatusSegment::state() const {
    if (isDown()) return State::pressed;
    return hovering_ ? State::hover : State::normal;
}

void PagerStatusSegment::resetHover() {
    hovering_ = false;
    update();
}

std::pair<QColor, QColor> PagerStatusSegment::colours(PagerDeviceStatusTone tone, State state) {
    // Per tone: normal fill and edge, hover fill and edge, pressed fill (edge as hover).
    static constexpr QRgb table[4][5] = {
        {0x161615, 0x45433E, 0x1E1E1C, 0x6B6861, 0x10100F},
        {0x24150C, 0x9A5530, 0x2E1B0F, 0xE07B3A, 0x1A0F08},
        {0x122019, 0x3E8C66, 0x162A20, 0x6EE7B7, 0x0E1914},
        {0x231D0B, 0xA68222, 0x2D250E, 0xEAB308, 0x191508},
    };
    const auto& row = table[size_t(tone)];
    switch (state) {
        case State::normal: return {QColor(row[0]), QColor(row[1])};
        case State::hover: return {QColor(row[2]), QColor(row[3])};
        case State::pressed: return {QColor(row[4]), QColor(row[3])};
    }
    return {};
}

CornerRadii PagerStatusSegment::radii(Segment segment, double s) {
    switch (segment) {
        case Segment::keypad: return {8 * s, 0, 0, 8 * s};
        case Segment::phone: return {};
        case Segment::checkSetup: return {0, 8 * s, 8 * s, 0};
    }
    return {};
}

QSize PagerStatusSegment::sizeHint() const {
    const int side = int(std::ceil(36 * metrics_.scale()));
    return {side, side};
}

void PagerStatusSegment::paintEvent(QPaintEvent*) {
    const double s = metrics_.scale();
    const double cell = 36 * s;
    const double line = std::max(s, 1.0);
    const State now = state();
    const auto [fill, edge] = colours(tone_, now);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (now == State::pressed) {
        p.translate(cell / 2, cell / 2);
        p.scale(0.94, 0.94);
        p.translate(-cell / 2, -cell / 2);
    }
    const CornerRadii r = radii(segment_, s);
    const QPainterPath shape = unevenRoundedRect(QRectF(0, 0, cell, cell), r, CornerStyle::circular);
    p.save();
    p.setClipPath(shape);
    p.fillPath(shape, fill);
    if (segment_ == Segment::phone) {
        p.fillRect(QRectF(0, 0, cell, line), edge);
        p.fillRect(QRectF(0, cell - line, cell, line), edge);
    } else {
        // The border of a shape one line wider, so the inner side falls outside the cell.
        const double x = segment_ == Segment::keypad ? 0 : -line;
        const QRectF wide(x + line / 2, line / 2, cell + line - line, cell - line);
        CornerRadii inner = r;
        for (double* v : {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft})
            *v = std::max(0.0, *v - line / 2);
        p.strokePath(unevenRoundedRect(wide, inner, CornerStyle::circular), QPen(edge, line));
    }
    p.restore();
    const double height = metrics_.height;
    const double side = 17 * height / 40;
    const bool active = now != State::normal;
    // Design units: a line of side * 1.6 / 24 points is 1.6.
    std::vector<PagerGlyphPart> parts;
    switch (segment_) {
        case Segment::keypad:
            parts = PagerGlyphParts::keypad(
                tone_ == PagerDeviceStatusTone::connected || tone_ == PagerDeviceStatusTone::released,
                tone_ == PagerDeviceStatusTone::released, active, 1.6);
            break;
        case Segment::phone: parts = PagerGlyphParts::phone(tone_, 1.6, 1.5); break;
        case Segment::checkSetup: parts = PagerGlyphParts::checkSetup(status_, active, 1.6); break;
    }
    const QPointF offset = centres_ ? centres_->glyphOffset(segment_, tone_, status_, height) : QPointF();
    PagerGlyphParts::draw(p, parts, QRectF(offset, QSizeF(cell, cell)), side);
}

void PagerStatusSegment::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PagerStatusSegment::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool PagerStatusSegment::hitButton(const QPoint& pos) const {
    const double cell = 36 * metrics_.scale();
    return unevenRoundedRect(QRectF(0, 0, cell, cell), radii(segment_, metrics_.scale()), CornerStyle::circular)
        .contains(QPointF(pos) + QPointF(0.5, 0.5));
}

}  // namespace vazadar
