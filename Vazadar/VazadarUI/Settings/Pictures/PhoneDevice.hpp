#pragma once
// The settings picture of a phone: the drawn body, the screen showing the phone pad preview
// frame (black without one) and the camera island, kept at 0.4853 : 1 inside the offered
// frame. One accessibility element.
#include <QImage>

#include "Vazadar/VazadarUI/Settings/Pictures/DevicePicture.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/PhoneHardware.hpp"

namespace vazadar::pictures {

class PhoneDevice final : public DevicePicture {
public:
    static constexpr double aspect = 0.4852832965415747;

    explicit PhoneDevice(QWidget* parent = nullptr);

    // The phone pad preview frame, stretched over the screen; null shows a black screen.
    void setImage(QImage image);
    const QImage& image() const { return image_; }
    QMargins bleed(QSize offered) const override;
    QRectF pictureRect() const;
    const PhoneHardware& hardware() const { return hardware_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    PhoneHardware hardware_;
};

}  // namespace vazadar::pictures
