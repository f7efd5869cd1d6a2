#pragma once
// One page of the pager's mini map: the keypad's 3 × 3 keys in miniature with an orb on every
// occupied session key, outlined when it is the current page. A button when the map is
// interactive; otherwise clicks do nothing.
#include <QAbstractButton>

#include <memory>
#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PagerOrbLook.hpp"
#include "Vazadar/VazadarUI/Popover/PagerThumbnailGrowth.hpp"

namespace vazadar {

class PagerTween;

class PagerThumbnail : public QAbstractButton {
public:
    struct Look {
        std::vector<std::optional<PagerOrbLook>> looks;  // per key of the page
        bool current = false;
        double breath = 1;
        double opacity = 1;
        PagerBarMetrics metrics;
        bool reduceMotion = false;
    };

    explicit PagerThumbnail(QWidget* parent = nullptr);
    ~PagerThumbnail() override;

    // The outline fades in or out over 0.3 s when `current` changes, unless under reduce motion.
    // With `moveEdge` (the map's window moved) a change of `opacity` eases over 0.42 s.
    void apply(Look look, bool moveEdge = false);
    const Look& look() const { return look_; }
    // The slot's width and fade while it enters or leaves the map; the canvas stays centred.
    void setGrowth(const PagerThumbnailGrowth& growth);
    const std::optional<PagerThumbnailGrowth>& growth() const { return growth_; }
    // Opacity of the current page's outline, 0 ... 1.
    double outlineOpacity() const;
    PagerTween& outlineTween() const { return *outline_; }
    // The edge fade as drawn, on its way to `look().opacity`.
    double edgeOpacity() const;
    PagerTween& edgeTween() const { return *edge_; }

    // The key's rectangle inside the thumbnail's 55s × 37s canvas.
    static QRectF keyRect(int key, double s);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The canvas's top left inside the widget (room for the outline around it).
    QPointF canvasOrigin() const;

    Look look_;
    bool applied_ = false;
    std::optional<PagerThumbnailGrowth> growth_;
    std::unique_ptr<PagerTween> outline_;
    std::unique_ptr<PagerTween> edge_;
};

}  // namespace vazadar
