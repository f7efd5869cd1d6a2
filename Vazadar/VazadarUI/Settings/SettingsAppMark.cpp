#include "Vazadar/VazadarUI/Settings/SettingsAppMark.hpp"

#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

SettingsAppMark::SettingsAppMark(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

QSize SettingsAppMark::sizeHint() const {
    const int side = int(std::ceil(size_));
    return QSize(side, side);
}

std::vector<QRectF> SettingsAppMark::keys(double s) {
    std::vector<QRectF> out;
    const double key = s / 6, gap = s / 12, origin = s / 6;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.emplace_back(origin + column * (key + gap), origin + row * (key + gap), key, key);
    return out;
}

void SettingsAppMark::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, size_, size_);
    const QPainterPath body = continuousRoundedRect(frame, size_ * 0.25);
    KitShape::paint(painter, body, theme.controlFill(), theme.hairStrong);
    const auto all = keys(size_);
    for (size_t i = 0; i < all.size(); ++i)
        painter.fillPath(continuousRoundedRect(all[i], size_ / 18), i == 4 ? theme.gold : theme.hairStrong);
}

}  // namespace vazadar
