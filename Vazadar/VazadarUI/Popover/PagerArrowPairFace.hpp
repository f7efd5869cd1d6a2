#pragma once
// The drawn face of the pager's page arrows: two chevron cells and a separator on a gold-edged
// plate. Takes no clicks.
#include <QWidget>

#include <memory>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"

namespace vazadar {

class PagerOpticalCenter;

class PagerArrowPairFace : public QWidget {
public:
    explicit PagerArrowPairFace(std::shared_ptr<PagerOpticalCenter> centres, QWidget* parent = nullptr);

    void apply(const PagerBarMetrics& metrics, bool previousActive, bool nextActive, bool outermost);
    bool previousActive() const { return previousActive_; }
    bool nextActive() const { return nextActive_; }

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
};

}  // namespace vazadar
