#pragma once
// The keypad as a picture: its frame with nine keys, showing a given pad image when there is one
// and dark keys otherwise.
#include <QImage>
#include <QWidget>

namespace vazadar {

class DeviceHero : public QWidget {
public:
    // `panelSize` is the side of the keypad's face in points.
    DeviceHero(QImage image, double panelSize, QWidget* parent = nullptr);

    void setImage(QImage image);
    bool showsImage() const { return !image_.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    double panelSize_;
};

}  // namespace vazadar
