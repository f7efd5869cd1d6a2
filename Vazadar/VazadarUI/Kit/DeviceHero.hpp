#pragma once
// The keypad as a picture: its body, the display with the live image of its nine keys (or nine
// dark keys), the key sheens, the two buttons below and a drop shadow. One element for
// accessibility.
#include <QImage>
#include <QWidget>

namespace vazadar {

class DeviceHero : public QWidget {
public:
    // `panelSize` is the side of the keypad's display in points.
    DeviceHero(QImage image, double panelSize, QWidget* parent = nullptr);

    void setImage(QImage image);
    bool showsImage() const { return !image_.isNull(); }
    // The image is drawn without interpolation at (nearly) its own size.
    bool interpolates() const { return unit() < 0.99; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One point of the 434-point display.
    double unit() const { return panelSize_ / 434; }
    void describe();

    QImage image_;
    double panelSize_;
};

}  // namespace vazadar
