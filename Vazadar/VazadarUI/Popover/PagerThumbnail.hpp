#pragma once
// One page of the pager's mini map: the keypad's 3 × 3 keys in miniature with an orb on every
// occupied session key, outlined when it is the current page. A button when the map is
// interactive; otherwise clicks do nothing.
#include <QAbstractButton>

#include <optional>
#include <vector>

#include "Vazadar/VazadarApp/Popover/PagerBarMetrics.hpp"
#include "Vazadar/VazadarApp/Popover/PagerOrbLook.hpp"

namespace vazadar {

class PagerThumbnail : public QAbstractButton {
public:
    struct Look {
        std::vector<std::optional<PagerOrbLook>> looks;  // per key of the page
        bool current = false;
        double breath = 1;
        double opacity = 1;
        PagerBarMetrics metrics;
    };

    explicit PagerThumbnail(QWidget* parent = nullptr);

    void apply(Look look);
    const Look& look() const { return look_; }

    // The key's rectangle inside the thumbnail's 55s × 37s canvas.
    static QRectF keyRect(int key, double s);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The canvas's top left inside the widget (room for the outline around it).
    QPointF canvasOrigin() const;

    Look look_;
};

}  // namespace vazadar
