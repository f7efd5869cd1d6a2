#include "Vazadar/VazadarUI/Popover/PagerStatusSegment.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerGlyphParts.hpp"
#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

using Segment = PagerBarMetrics::StatusSegment;

PagerStatusSegment::PagerStatusSegment(Segment segment, std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QAbstractButton(parent),
      segment_(segment),
      centres_(std::move(centres)),
      fade_(std::make_unique<PagerTween>(PagerTween::fadeCurve(), 300, 1, [this] { update(); }, this)),
      press_(std::make_unique<PagerTween>(UnitCurve::easeOut(), 120, 1, [this] { update(); }, this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::pressed, this, [this] { followPress(); });
    connect(this, &QAbstractButton::released, this, [this] { followPress(); });
}

PagerStatusSegment::~PagerStatusSegment() = default;

void PagerStatusSegment::apply(const PagerBarMetrics& metrics, PagerDeviceStatusTone tone, CheckSetupStatus status,
                               bool reduceMotion, bool animate) {
    metrics_ = metrics;
    reduceMotion_ = reduceMotion;
    if (applied_ && (tone != tone_ || status != status_)) {
        if (animate && !reduceMotion) {
            previous_ = std::pair{tone_, status_};
            fade_->setTarget(0, false);
            fade_->setTarget(1, true);
        } else {
            previous_.reset();
            fade_->setTarget(1, false);
        }
    }
    applied_ = true;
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

double PagerStatusSegment::pressScale() const { return press_->value(); }

void PagerStatusSegment::followPress() { press_->setTarget(isDown() ? 0.94 : 1, !reduceMotion_); }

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
    const double cell = 36 * metrics_.scale();
    const State now = state();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = press_->value();
    if (scale != 1) {
        p.translate(cell / 2, cell / 2);
        p.scale(scale, scale);
        p.translate(-cell / 2, -cell / 2);
    }
    const double fade = fade_->value();
    if (!previous_ || fade >= 1) {
        paintFace(p, tone_, status_, now);
        return;
    }
    // Cross-fade: the new face, drawn whole in a layer, over the face shown before.
    paintFace(p, previous_->first, previous_->second, now);
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        paintFace(lp, tone_, status_, now);
    }
    p.setOpacity(fade);
    p.drawImage(QPointF(0, 0), layer);
}

void PagerStatusSegment::paintFace(QPainter& p, PagerDeviceStatusTone tone, CheckSetupStatus status, State now) const {
    const double s = metrics_.scale();
    const double cell = 36 * s;
    const double line = std::max(s, 1.0);
    const auto [fill, edge] = colours(tone, now);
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
                tone == PagerDeviceStatusTone::connected || tone == PagerDeviceStatusTone::released,
                tone == PagerDeviceStatusTone::released, active, 1.6);
            break;
        case Segment::phone: parts = PagerGlyphParts::phone(tone, 1.6, 1.5); break;
        case Segment::checkSetup: parts = PagerGlyphParts::checkSetup(status, active, 1.6); break;
    }
    const QPointF offset = centres_ ? centres_->glyphOffset(segment_, tone, status, height) : QPointF();
    p.save();
    PagerGlyphParts::draw(p, parts, QRectF(offset, QSizeF(cell, cell)), side);
    p.restore();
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
