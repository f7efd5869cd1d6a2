#pragma once
// The settings picture of the MX Creative Keypad (not the keypad driver of the device module):
// the key window backing, the nine key images of a 434 x 434 key composite (dark keys without
// one) and the drawn body over them, kept at 1000 : 1175 inside the offered frame. One
// accessibility element.
#include <QImage>

#include "Vazadar/VazadarApp/FrameLoop/PadImage.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/DevicePicture.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/KeypadHardware.hpp"

namespace vazadar::pictures {

class KeypadDevice final : public DevicePicture {
public:
    explicit KeypadDevice(QWidget* parent = nullptr);

    // The key composite shown; none shows the keys dark.
    void setImage(PadImageRef image);
    const PadImageRef& image() const { return image_; }
    QMargins bleed(QSize offered) const override;
    // The picture fitted into the offered frame, in the widget's coordinates.
    QRectF pictureRect() const;
    const KeypadHardware& hardware() const { return hardware_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& keysImage(QSize pixels);

    PadImageRef image_;
    KeypadHardware hardware_;
    // The composite scaled to the key area's pixels, for the composite it was made from.
    QImage scaled_;
    const PadImage* scaledFrom_ = nullptr;
};

}  // namespace vazadar::pictures
