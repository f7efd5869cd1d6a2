#pragma once
// A device picture of the settings pages. It is offered a frame (by its device slot); it draws
// its device fitted into that frame and its shadows into margins around it, so its widget is
// the offered frame grown by `bleed`.
#include <QMargins>
#include <QRect>
#include <QWidget>

namespace vazadar::pictures {

class DevicePicture : public QWidget {
public:
    using QWidget::QWidget;

    // The room the shadows take around an offered frame of `offered` points.
    virtual QMargins bleed(QSize offered) const = 0;
    // Takes the frame `offered`, in the parent's coordinates.
    void place(const QRect& offered);
    // The offered frame in the widget's own coordinates.
    QRect offeredRect() const;

private:
    QSize offered_;
};

}  // namespace vazadar::pictures
