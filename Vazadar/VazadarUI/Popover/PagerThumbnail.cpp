#include "Vazadar/VazadarUI/Popover/PagerThumbnail.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

namespace {

double outline(double s) { return std::max(s, 1.0); }

}  // namespace

PagerThumbnail::PagerThumbnail(QWidget* parent)
    : QAbstractButton(parent),
      outline_(std::make_unique<PagerTween>(PagerTween::fadeCurve(), 300, 0, [this] { update(); }, this)),
      edge_(std::make_unique<PagerTween>(PagerTween::moveCurve(), 420, 1, [this] { update(); }, this)) {
    setFocusPolicy(Qt::NoFocus);
}

PagerThumbnail::~PagerThumbnail() = default;

void PagerThumbnail::apply(Look look, bool moveEdge) {
    look_ = std::move(look);
    outline_->setTarget(look_.current ? 1 : 0, applied_ && !look_.reduceMotion);
    edge_->setTarget(look_.opacity, applied_ && moveEdge && !look_.reduceMotion);
    applied_ = true;
    setFixedSize(sizeHint());
    update();
}

void PagerThumbnail::setGrowth(const PagerThumbnailGrowth& growth) {
    if (growth_ == growth) return;
    growth_ = growth;
    setFixedSize(sizeHint());
    update();
}

double PagerThumbnail::outlineOpacity() const { return outline_->value(); }

double PagerThumbnail::edgeOpacity() const { return edge_->value(); }

QRectF PagerThumbnail::keyRect(int key, double s) {
    return {3 * s + 17 * s * (key % 3), 3 * s + 11 * s * (key / 3), 15 * s, 9 * s};
}

QSize PagerThumbnail::sizeHint() const {
    const double s = look_.metrics.scale();
    const double width = growth_ ? growth_->width() : 67 * s;
    return {int(std::ceil(width)), int(std::ceil(37 * s + 2 * outline(s)))};
}

QPointF PagerThumbnail::canvasOrigin() const {
    const double s = look_.metrics.scale();
    return {(width() - 55 * s) / 2, outline(s)};
}

void PagerThumbnail::paintEvent(QPaintEvent*) {
    const double s = look_.metrics.scale();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double faded = edge_->value() * (growth_ ? growth_->opacity() : 1);
    if (faded <= 0) return;
    p.setOpacity(faded);
    p.translate(canvasOrigin());
    const QColor keyFill(0x0B, 0x0B, 0x0A);
    for (int key = 0; key < 9; ++key) {
        QPainterPath cell;
        cell.addRoundedRect(keyRect(key, s), 3 * s, 3 * s);
        p.fillPath(cell, keyFill);
    }
    // The hub (key 8) never shows an orb.
    const double radius = 0.23 * look_.metrics.height / 2;
    for (int key = 0; key < 8 && key < int(look_.looks.size()); ++key) {
        const auto& orb = look_.looks[size_t(key)];
        if (!orb) continue;
        const QRectF rect = keyRect(key, s);
        double opacity = 1;
        if (orb->kind == PagerOrbLook::Kind::resting) opacity = 0.8;
        else if (orb->breathes) opacity = look_.breath;
        p.save();
        p.setClipRect(rect);
        p.setOpacity(faded * opacity);
        QRadialGradient gradient(rect.center(), radius);
        for (const auto& stop : orb->gradientStops()) {
            QColor colour = QColor::fromRgb(QRgb(stop.colour));
            colour.setAlphaF(float(stop.opacity));
            gradient.setColorAt(stop.location, colour);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(rect.center(), radius, radius);
        p.restore();
    }
    if (outline_->value() > 0) {
        p.setOpacity(faded * outline_->value());
        const double w = outline(s);
        const QRectF box = QRectF(0, 0, 55 * s, 37 * s).adjusted(-w / 2, -w / 2, w / 2, w / 2);
        p.setPen(QPen(QColor(0xC9, 0xB4, 0x8A), w));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 6 * s + w / 2, 6 * s + w / 2);
    }
}

}  // namespace vazadar
