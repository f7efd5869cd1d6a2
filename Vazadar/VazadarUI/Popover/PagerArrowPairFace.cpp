#include "Vazadar/VazadarUI/Popover/PagerArrowPairFace.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PagerChevron.hpp"
#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"
#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

PagerArrowPairFace::PagerArrowPairFace(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent)
    : QWidget(parent), centres_(std::move(centres)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (auto& chevron : chevrons_)
        chevron = std::make_unique<PagerTween>(PagerTween::fadeCurve(), 300, 0.3, [this] { update(); }, this);
}

PagerArrowPairFace::~PagerArrowPairFace() = default;

void PagerArrowPairFace::setFaceOpacity(double opacity) {
    if (faceOpacity_ == opacity) return;
    faceOpacity_ = opacity;
    update();
}

CornerRadii PagerArrowPairFace::radii(const PagerBarMetrics& metrics, bool outermost) {
    const double s = metrics.scale();
    CornerRadii r{8 * s, 8 * s, 8 * s, 8 * s};
    if (outermost) {
        r.topLeft = PagerOpticalCenter::outerTopRadius(metrics.height);
        r.bottomLeft = PagerOpticalCenter::outerBottomRadius(metrics.bottomCorners, metrics.height);
    }
    return r;
}

void PagerArrowPairFace::apply(const PagerBarMetrics& metrics, bool previousActive, bool nextActive, bool outermost,
                               bool reduceMotion) {
    metrics_ = metrics;
    previousActive_ = previousActive;
    nextActive_ = nextActive;
    outermost_ = outermost;
    const bool animate = applied_ && !reduceMotion;
    applied_ = true;
    chevrons_[0]->setTarget(previousActive ? 1 : 0.3, animate);
    chevrons_[1]->setTarget(nextActive ? 1 : 0.3, animate);
    const double s = metrics.scale();
    setFixedSize(int(std::ceil(72 * s + 1)), int(std::ceil(36 * s)));
    update();
}

void PagerArrowPairFace::paintEvent(QPaintEvent*) {
    const double s = metrics_.scale();
    const double cell = 36 * s;
    const QRectF box(0, 0, 72 * s + 1, cell);
    const QPainterPath shape = unevenRoundedRect(box, radii(metrics_, outermost_), CornerStyle::circular);
    if (faceOpacity_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(faceOpacity_);
    p.setClipPath(shape);
    p.fillPath(shape, QColor(0x1F, 0x1A, 0x12));
    // Separator, padded 1 at top and bottom.
    p.fillRect(QRectF(cell, 1, 1, cell - 2), QColor(0x4A, 0x3C, 0x26));
    const double stroke = std::max(1.65 * s, 1.0);
    for (bool next : {false, true}) {
        const QRectF rect(next ? cell + 1 : 0, 0, cell, cell);
        const QPointF offset =
            centres_ ? centres_->chevronOffset(next, outermost_, metrics_.bottomCorners, metrics_.height) : QPointF();
        const PagerChevron chevron{next, 18 * s, offset};
        p.setOpacity(faceOpacity_ * chevrons_[next ? 1 : 0]->value());
        p.strokePath(chevron.path(rect), QPen(QColor(0xF2, 0xEA, 0xD8), stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.setOpacity(faceOpacity_);
    // Inner border.
    const double line = std::max(s, 1.0);
    p.strokePath(shape, QPen(QColor(0x8A, 0x6A, 0x36), 2 * line));
}

}  // namespace vazadar
