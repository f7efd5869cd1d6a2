#include "Vazadar/VazadarUI/Popover/PagerMenuButton.hpp"

#include <QMenu>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"

namespace vazadar {

PagerMenuButton::PagerMenuButton(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QAbstractButton(parent), centres_(std::move(centres)), menu_(new QMenu(this)) {
    setFocusPolicy(Qt::NoFocus);
    const QString title = QStringLiteral("Vazadar menu");
    setToolTip(title);
    setAccessibleName(title);
    connect(this, &QAbstractButton::clicked, this, [this] { openMenu(); });
}

PagerMenuButton::~PagerMenuButton() = default;

CornerRadii PagerMenuButton::radii(const PagerBarMetrics& metrics) {
    const double s = metrics.scale();
    return {8 * s, PagerOpticalCenter::outerTopRadius(metrics.height),
            PagerOpticalCenter::outerBottomRadius(metrics.bottomCorners, metrics.height), 8 * s};
}

void PagerMenuButton::apply(const PagerBarMetrics& metrics, std::function<void(QMenu&)> fillMenu) {
    metrics_ = metrics;
    fillMenu_ = std::move(fillMenu);
    const int side = int(std::ceil(36 * metrics.scale()));
    setFixedSize(side, side);
    update();
}

void PagerMenuButton::openMenu() {
    menu_->clear();
    if (fillMenu_) fillMenu_(*menu_);
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

void PagerMenuButton::paintEvent(QPaintEvent*) {
    const double s = metrics_.scale();
    const double cell = 36 * s;
    const CornerRadii r = radii(metrics_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cream(0xF2, 0xEA, 0xD8);
    const QPainterPath shape = unevenRoundedRect(QRectF(0, 0, cell, cell), r, CornerStyle::circular);
    p.save();
    p.setClipPath(shape);
    p.strokePath(shape, QPen(cream, 3.0));  // an inner border 1.5 wide
    p.restore();
    const QPointF o = centres_ ? centres_->shapeCentroid(r, CornerStyle::circular, QSizeF(cell, cell))
                               : QPointF(cell / 2, cell / 2);
    const double diameter = 8 * s / 3;
    const double gap = 2 * s;
    p.setPen(Qt::NoPen);
    p.setBrush(cream);
    for (int i = -1; i <= 1; ++i) p.drawEllipse(o + QPointF(i * (diameter + gap), 0), diameter / 2, diameter / 2);
}

}  // namespace vazadar
