#pragma once
// One animated number of the pager: moves to each new target along a timing curve, or jumps
// there when told not to animate. Driven by a QVariantAnimation, so tests can set its time.
#include <QVariantAnimation>

#include <functional>

#include "Vazadar/VazadarUI/Kit/UnitCurve.hpp"

namespace vazadar {

class PagerTween {
public:
    // `changed` runs on every step and at the jump.
    PagerTween(UnitCurve curve, int durationMs, double initial, std::function<void()> changed,
               QObject* parent = nullptr);
    ~PagerTween();
    PagerTween(const PagerTween&) = delete;
    PagerTween& operator=(const PagerTween&) = delete;

    // An equal target leaves a running animation alone.
    void setTarget(double target, bool animate);
    double value() const { return value_; }
    double target() const { return to_; }
    bool running() const { return animation_->state() == QAbstractAnimation::Running; }
    QVariantAnimation* animation() const { return animation_; }

    // The pager's curves: (0.25, 0.1) (0.25, 1) for fades, (0.3, 0.7) (0.2, 1) for moves.
    static constexpr UnitCurve fadeCurve() { return {0.25, 0.1, 0.25, 1}; }
    static constexpr UnitCurve moveCurve() { return {0.3, 0.7, 0.2, 1}; }

private:
    void step(double fraction);

    UnitCurve curve_;
    double from_ = 0;
    double to_ = 0;
    double value_ = 0;
    std::function<void()> changed_;
    QVariantAnimation* animation_;
};

}  // namespace vazadar
