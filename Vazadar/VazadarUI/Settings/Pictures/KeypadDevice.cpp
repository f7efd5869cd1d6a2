#include "Vazadar/VazadarUI/Settings/Pictures/KeypadDevice.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarApp/FrameLoop/KeypadComposite.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverImage.hpp"

namespace vazadar::pictures {

namespace {

constexpr double bodyWidth = 1000, bodyHeight = 1175;
// The key images span 724.56 units from (139.5, 134); their backing 744.56 from (129.5, 124).
constexpr double keysOrigin = 139.5, keysTop = 134, keysSide = 724.56;
constexpr double backingOrigin = 129.5, backingTop = 124, backingSide = 744.56;

double unitFor(QSizeF offered) { return std::max(0.0, std::min(offered.width() / bodyWidth, offered.height() / bodyHeight)); }

}  // namespace

KeypadDevice::KeypadDevice(QWidget* parent) : DevicePicture(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setImage(nullptr);
}

void KeypadDevice::setImage(PadImageRef image) {
    image_ = std::move(image);
    setAccessibleName(image_ ? QStringLiteral("MX Creative Keypad, live keys") : QStringLiteral("MX Creative Keypad, keys dark"));
    update();
}

QMargins KeypadDevice::bleed(QSize offered) const {
    const double unit = unitFor(QSizeF(offered));
    const int side = int(std::ceil(KeypadHardware::canvasLeft * unit));
    const int below = int(std::ceil((KeypadHardware::canvasHeight - bodyHeight) * unit));
    return QMargins(side, 0, side, below);
}

QRectF KeypadDevice::pictureRect() const {
    const QRectF offered = QRectF(offeredRect());
    const double unit = unitFor(offered.size());
    const QSizeF size(bodyWidth * unit, bodyHeight * unit);
    return QRectF(offered.center().x() - size.width() / 2, offered.center().y() - size.height() / 2, size.width(),
                  size.height());
}

const QImage& KeypadDevice::keysImage(QSize pixels) {
    if (scaledFrom_ != image_.get() || scaled_.size() != pixels) {
        const QImage source = PopoverImage::wrap(image_);
        scaled_ = source.isNull() || pixels.isEmpty()
                      ? QImage()
                      : source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaledFrom_ = image_.get();
    }
    return scaled_;
}

void KeypadDevice::paintEvent(QPaintEvent*) {
    const QRectF picture = pictureRect();
    const double unit = picture.width() / bodyWidth;
    if (unit <= 0) return;
    const double scale = devicePixelRatioF();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF origin = picture.topLeft();
    painter.fillRect(QRectF(origin.x() + backingOrigin * unit, origin.y() + backingTop * unit, backingSide * unit,
                            backingSide * unit),
                     QColor(13, 12, 11));
    const QRectF keys(origin.x() + keysOrigin * unit, origin.y() + keysTop * unit, keysSide * unit, keysSide * unit);
    const QImage& shown = keysImage(QSize(int(std::lround(keys.width() * scale)), int(std::lround(keys.height() * scale))));
    if (!shown.isNull()) {
        painter.drawImage(keys, shown);
    } else {
        // The colour of a missing key in the composite.
        painter.fillRect(keys, QColor(KeypadComposite::missingRed, KeypadComposite::missingGreen,
                                      KeypadComposite::missingBlue));
    }
    const QImage& body = hardware_.image(unit, Theme::of(this).isDark, scale);
    painter.drawImage(QPointF(origin.x() - KeypadHardware::canvasLeft * unit, origin.y()), body);
}

}  // namespace vazadar::pictures
