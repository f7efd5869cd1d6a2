#include "Vazadar/VazadarUI/Settings/Pictures/DevicePicture.hpp"

namespace vazadar::pictures {

void DevicePicture::place(const QRect& offered) {
    offered_ = offered.size();
    setGeometry(offered.marginsAdded(bleed(offered_)));
    update();
}

QRect DevicePicture::offeredRect() const {
    const QMargins margins = bleed(offered_);
    return QRect(QPoint(margins.left(), margins.top()), offered_);
}

}  // namespace vazadar::pictures
