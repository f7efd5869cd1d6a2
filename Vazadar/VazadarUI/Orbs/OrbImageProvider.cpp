#include "Vazadar/VazadarUI/Orbs/OrbImageProvider.hpp"

#include "Vazadar/VazadarUI/Orbs/OrbImageView.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

OrbImageProvider::OrbImageProvider(std::function<double()> now, int64_t fallbackFPS, std::string labelPrefix,
                                   std::function<bool()> reduceMotion)
    : now_(now ? std::move(now) : std::function<double()>([] { return Date::now().secondsSinceReferenceDate; })),
      fallbackFPS_(fallbackFPS > 0 ? fallbackFPS : 15),
      reduceMotion_(std::move(reduceMotion)),
      rasterQueue_(labelPrefix + ".popover.raster") {
    cache_.fallbackFPS = fallbackFPS_;
    timer_.setInterval(int(1000 / fallbackFPS_));
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { refresh(true); });
}

OrbImageProvider::~OrbImageProvider() {
    timer_.stop();
    cache_.setVisible(false);
    rasterQueue_.sync([] {});
}

bool OrbImageProvider::reduceMotion() { return reduceMotion_.enabled(now_()); }

void OrbImageProvider::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    cache_.setVisible(visible);
    ++generation_;
    if (onVisibilityChange) onVisibilityChange(visible);
    if (visible) {
        refresh(false);
        return;
    }
    timer_.stop();
    padSessionUIDs_.clear();
    rasterQueue_.async([this] { cache_.purge(); });
}

void OrbImageProvider::addView(OrbImageView* view) {
    for (const auto& known : views_)
        if (known == view) return;
    views_.emplace_back(view);
}

void OrbImageProvider::removeView(OrbImageView* view) {
    std::erase_if(views_, [view](const QPointer<OrbImageView>& known) { return !known || known == view; });
}

void OrbImageProvider::refresh(bool force) {
    if (!visible_) return;
    std::erase_if(views_, [](const QPointer<OrbImageView>& view) { return !view; });
    const double t = now_();
    bool animating = false;
    for (const auto& view : std::vector<QPointer<OrbImageView>>(views_)) {
        if (!view || !view->isEffectivelyVisible()) continue;
        if (padSessionUIDs_.contains(view->state().snapshot().uid())) continue;
        view->requestImage(false, force, t);
        if (view && view->isAnimating()) animating = true;
    }
    if (animating && !timer_.isActive()) timer_.start();
    if (!animating) timer_.stop();
}

void OrbImageProvider::padFramesDidChange(FrameLoopSessionKeyFrames frames) {
    if (!visible_) return;
    padSessionUIDs_.clear();
    if (frames.driving)
        for (const auto& key : frames.plan.layout.keys)
            if (const auto* session = key.as<KeyContent::Session>()) padSessionUIDs_.insert(session->session.uid());
    const double clock = frames.clock;
    rasterQueue_.async([this, frames = std::move(frames)]() mutable { cache_.usePadFrames(std::move(frames)); });
    for (const auto& view : std::vector<QPointer<OrbImageView>>(views_)) {
        if (!view || !view->isEffectivelyVisible()) continue;
        if (padSessionUIDs_.contains(view->state().snapshot().uid())) view->requestImage(true, false, clock);
    }
}

void OrbImageProvider::request(OrbImageView* view, const OrbImageState& state, double time) {
    const uint64_t generation = generation_;
    QPointer<OrbImageView> target(view);
    QPointer<OrbImageProvider> self(this);
    rasterQueue_.async([this, self, target, state, time, generation] {
        PadImageRef image = cache_.image(state, time);
        QMetaObject::invokeMethod(
            this,
            [self, target, state, time, generation, image] {
                if (!target) return;
                const bool current = self && self->visible_ && self->generation_ == generation;
                target->applyImage(current ? image : nullptr, state, time);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace vazadar
