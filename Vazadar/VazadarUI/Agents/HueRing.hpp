#pragma once
// The circular hue control: 120 segments in the working colour of each hue (the error band in
// the track colour, hatched), the default-hue dot, the flip tick and a knob at the current hue.
// A drag reports hues while it moves and commits at its end; the arrow keys step by 5 degrees
// and commit at once. Segment colours come from the process-wide cache; a drag redraws paths.
#include <QWidget>

#include <functional>

#include "VazadarContracts/Palette/AdapterPaletteSpec.hpp"

namespace vazadar {

class HueRing : public QWidget {
public:
    struct Values {
        double hue = 0;
        double defaultHue = 0;
        AdapterPaletteSpec templateSpec;
        uint32_t knobColour = 0;
    };
    HueRing(Values values, double size, std::function<void(double)> onChange, std::function<void(double)> onCommit,
            QWidget* parent = nullptr);

    void setValues(Values values);
    const Values& values() const { return values_; }
    QSize sizeHint() const override { return QSize(int(size_), int(size_)); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void updateAccessibleValue();

    Values values_;
    double size_;
    std::function<void(double)> onChange_, onCommit_;
    bool dragging_ = false;
};

}  // namespace vazadar
