#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"

#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Orbs/OrbImageProvider.hpp"

namespace vazadar {

OrbImageView::OrbImageView(OrbImageProvider* provider, QWidget* parent) : QWidget(parent), provider_(provider) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

OrbImageView::~OrbImageView() {
    if (provider_) provider_->removeView(this);
}

OrbImageState OrbImageView::defaultState() {
    OrbImageState s;
    s.theme = KeypadTheme::frosted;
    s.palette = Appearance::standard().paletteSpec(AgentKind::claudeCode);
    s.activity = SessionActivity::empty;
    s.since = Date::distantPast();
    s.id = "popover-orb";
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.pixels = 68;
    s.brightness = 1;
    s.followsReduceMotion = true;
    return s;
}

void OrbImageView::setState(const OrbImageState& state) {
    state_ = state;
    refreshProvider();
}

void OrbImageView::setStill(bool still) {
    still_ = still;
    refreshProvider();
}

void OrbImageView::setUsesFixedRasterSize(bool fixed) {
    usesFixedRasterSize_ = fixed;
    refreshProvider();
}

bool OrbImageView::isEffectivelyVisible() const {
    return isVisible() && window() && window()->isVisible() && !visibleRegion().isEmpty();
}

OrbImageState OrbImageView::renderState() const {
    OrbImageState r = state_;
    if (!usesFixedRasterSize_) {
        const double scale = window() && window()->windowHandle() ? window()->windowHandle()->devicePixelRatio() : 2.0;
        r.pixels = std::clamp<int64_t>(std::llround(width() * scale), 1, maxPixels);
    }
    return r;
}

bool OrbImageView::isAnimating() const {
    if (still_) return false;
    if (state_.followsReduceMotion && provider_ && provider_->reduceMotion()) return false;
    return state_.activity != SessionActivity::empty;
}

void OrbImageView::requestImage(bool fromPad, bool force, double time) {
    if (!isEffectivelyVisible()) return;
    const OrbImageState r = renderState();
    const bool animating = isAnimating();
    if (!animating && drawnState_ == r) return;
    if (drawnState_ == r && drawnAt_ && *drawnAt_ <= time && !fromPad && !force) {
        const double fps = provider_ ? double(provider_->fallbackFPS()) : 15.0;
        if (time - *drawnAt_ < 1 / fps) return;
    }
    if (requestPending_ || !provider_) return;
    requestPending_ = true;
    if (!provider_->isVisible()) {
        requestPending_ = false;
        return;
    }
    provider_->request(this, r, time);
}

void OrbImageView::applyImage(const PadImageRef& image, const OrbImageState& state, double time) {
    requestPending_ = false;
    if (!image || !isEffectivelyVisible() || !provider_ || !provider_->isVisible()) return;
    if (!(renderState() == state)) {
        provider_->refresh(false);
        return;
    }
    cairo_surface_t* surface = image->surface();
    const QImage view(cairo_image_surface_get_data(surface), image->width(), image->height(),
                      cairo_image_surface_get_stride(surface), QImage::Format_RGB32);
    shown_ = view.copy();
    drawnState_ = state;
    drawnAt_ = time;
    ++applied_;
    update();
}

void OrbImageView::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = std::min(width(), height());
    painter.drawImage(QRect((width() - side) / 2, (height() - side) / 2, side, side), shown_);
}

void OrbImageView::refreshProvider() {
    if (provider_) provider_->refresh(false);
}

void OrbImageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (provider_) provider_->addView(this);
    refreshProvider();
}

void OrbImageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refreshProvider();
}

void OrbImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshProvider();
}

}  // namespace vazadar
