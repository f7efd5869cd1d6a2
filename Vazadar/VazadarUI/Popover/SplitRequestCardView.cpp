#include "Vazadar/VazadarUI/Popover/SplitRequestCardView.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Popover/PopoverScrollView.hpp"

namespace vazadar {

SplitRequestCardView::SplitRequestCardView(QWidget* parent, SplitRequestCardRenderQueue::Drawer drawer)
    : QWidget(parent),
      queue_(new SplitRequestCardRenderQueue(std::move(drawer), this)),
      surface_(new PopoverScrollView(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    queue_->setOnImage([this] {
        if (scroll_ > 0) update();
    });
    surface_->apply([this](double distance) { scrollBy(distance); });
}

void SplitRequestCardView::apply(const SplitRequestContent& content, int64_t width, int64_t height, double scale,
                                 QImage rest, const SplitRequestCardIdentity& identity) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const bool sizeChanged = width != width_ || height != height_ || scale != scale_;
    const bool contentChanged = !content_ || *content_ != content;
    const bool identityChanged = !identity_ || *identity_ != identity;
    content_ = content;
    width_ = std::max<int64_t>(width, 0);
    height_ = std::max<int64_t>(height, 0);
    scale_ = scale;
    rest_ = std::move(rest);
    setFixedSize(static_cast<int>(std::lround(width_ / scale_)), static_cast<int>(std::lround(height_ / scale_)));
    if (identityChanged) {
        identity_ = identity;
        scroll_ = 0;
        queue_->setPending(std::nullopt);
        queue_->dropImage();
        measure();
    } else if (contentChanged || sizeChanged) {
        measure();
        if (scroll_ > maxScroll_) setScroll(maxScroll_);
    }
    update();
}

void SplitRequestCardView::measure() {
    maxScroll_ = content_ ? queue_->maxScroll(*content_, width_, height_, scale_) : 0;
}

void SplitRequestCardView::scrollBy(double distance) {
    if (!std::isfinite(distance)) return;
    setScroll(std::min(maxScroll_, std::max(0.0, scroll_ - distance)));
}

void SplitRequestCardView::setScroll(double scroll) {
    if (scroll == scroll_) return;
    scroll_ = scroll;
    if (scroll_ > 0 && content_) {
        queue_->setPending(SplitRequestCardRenderQueue::Job{*content_, scroll_, width_, height_, scale_});
        queue_->renderNext();
    } else {
        queue_->setPending(std::nullopt);
        queue_->dropImage();
    }
    update();
}

QImage SplitRequestCardView::shownImage() const { return scroll_ > 0 ? queue_->image() : rest_; }

void SplitRequestCardView::paintEvent(QPaintEvent*) {
    const QImage picture = shownImage();
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), picture);
}

void SplitRequestCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    surface_->setGeometry(rect());
}

}  // namespace vazadar
