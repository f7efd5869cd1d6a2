#include "Vazadar/VazadarUI/Kit/DeviceHero.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

// The face sits inside a bezel of this fraction of the panel on each side.
constexpr double kBezel = 0.08;
constexpr double kGap = 0.035;

}  // namespace

DeviceHero::DeviceHero(QImage image, double panelSize, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), panelSize_(panelSize) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void DeviceHero::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

QSize DeviceHero::sizeHint() const {
    const int side = int(std::ceil(panelSize_ * (1 + 2 * kBezel)));
    return QSize(side, side);
}

void DeviceHero::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(44, 40, 37));
    shell.setColorAt(1, QColor(24, 21, 19));
    painter.setPen(QPen(theme.hairStrong, 1));
    painter.setBrush(shell);
    painter.drawRoundedRect(body, panelSize_ * 0.09, panelSize_ * 0.09);

    const double inset = panelSize_ * kBezel;
    const QRectF face(body.left() + inset, body.top() + inset, panelSize_, panelSize_);
    if (!image_.isNull()) {
        painter.drawImage(face, image_);
        return;
    }
    const double key = (panelSize_ - 2 * kGap * panelSize_) / 3;
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF cell(face.left() + column * (key + kGap * panelSize_), face.top() + row * (key + kGap * panelSize_),
                              key, key);
            QLinearGradient glass(cell.topLeft(), cell.bottomLeft());
            glass.setColorAt(0, QColor(18, 16, 15));
            glass.setColorAt(1, QColor(10, 9, 8));
            painter.setBrush(glass);
            painter.drawRoundedRect(cell, key * 0.12, key * 0.12);
        }
    }
}

}  // namespace vazadar
