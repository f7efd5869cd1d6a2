#pragma once
// The drawn face of the pager's page arrows: two chevron cells and a separator on a gold-edged
// plate. Takes no clicks.
#include <QWidget>

#include <array>
#include <memory>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

namespace vazadar {

class PagerOpticalCenter;
class PagerTween;

class PagerArrowPairFace : public QWidget {
public:
    explicit PagerArrowPairFace(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent = nullptr);
    ~PagerArrowPairFace() override;

    // A chevron's opacity moves between 0.3 (inactive) and 1 over 0.3 s, unless under reduce motion.
    void apply(const PagerBarMetrics& metrics, bool previousActive, bool nextActive, bool outermost,
               bool reduceMotion = false);
    bool previousActive() const { return previousActive_; }
    bool nextActive() const { return nextActive_; }
    // The whole face's opacity (the bar fades it with its arrows' liveness).
    void setFaceOpacity(double opacity);
    double faceOpacity() const { return faceOpacity_; }
    PagerTween& chevronTween(bool next) const { return *chevrons_[next ? 1 : 0]; }

    // Left corners concentric with the bar's when outermost, else 8s; right corners 8s.
    static CornerRadii radii(const PagerBarMetrics& metrics, bool outermost);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<PagerOpticalCenter> centres_;
    PagerBarMetrics metrics_;
    bool previousActive_ = false;
    bool nextActive_ = false;
    bool outermost_ = true;
    bool applied_ = false;
    double faceOpacity_ = 1;
    std::array<std::unique_ptr<PagerTween>, 2> chevrons_;
};

}  // namespace vazadar
