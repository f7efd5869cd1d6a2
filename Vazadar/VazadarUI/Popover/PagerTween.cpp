#include "Vazadar/VazadarUI/Popover/PagerTween.hpp"

namespace vazadar {

PagerTween::PagerTween(UnitCurve curve, int durationMs, double initial, std::function<void()> changed,
                       QObject* parent)
    : curve_(curve), from_(initial), to_(initial), value_(initial), changed_(std::move(changed)),
      animation_(new QVariantAnimation(parent)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(durationMs);
    QObject::connect(animation_, &QVariantAnimation::valueChanged, animation_,
                     [this](const QVariant& fraction) { step(fraction.toDouble()); });
}

PagerTween::~PagerTween() {
    QObject::disconnect(animation_, nullptr, nullptr, nullptr);
    if (!animation_->parent()) delete animation_;
}

void PagerTween::setTarget(double target, bool animate) {
    if (target == to_ && (running() || value_ == target)) return;
    animation_->stop();
    from_ = value_;
    to_ = target;
    if (!animate || from_ == to_) {
        value_ = to_;
        if (changed_) changed_();
        return;
    }
    animation_->setCurrentTime(0);
    animation_->start();
}

void PagerTween::step(double fraction) {
    value_ = fraction >= 1 ? to_ : from_ + (to_ - from_) * curve_(fraction);
    if (changed_) changed_();
}

}  // namespace vazadar
