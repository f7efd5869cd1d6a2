#pragma once
// The slot a device picture sits in: as high as 1.175 times its width held to 299 points,
// whatever the picture, offering the picture its share of that width, top-centred. The picture
// lives beside the slot in the slot's parent, just beneath it, so that its shadows may reach
// past the slot over the content around it.
#include <QPointer>
#include <QWidget>

#include "Vazadar/VazadarApp/Settings/DeviceSlotLayout.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/DevicePicture.hpp"

namespace vazadar::pictures {

class DeviceSlot final : public QWidget {
public:
    // Takes over `picture`.
    DeviceSlot(DeviceSlotLayout layout, DevicePicture* picture, QWidget* parent = nullptr);
    ~DeviceSlot() override;

    DevicePicture* picture() const { return picture_; }
    const DeviceSlotLayout& layout() const { return layout_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void placePicture();

    DeviceSlotLayout layout_;
    QPointer<DevicePicture> picture_;
};

}  // namespace vazadar::pictures
