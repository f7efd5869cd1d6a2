#include "Vazadar/VazadarUI/Kit/Hairline.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

Hairline::Hairline(double inset, QWidget* parent) : QWidget(parent), inset_(inset) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF line(rtl ? 0 : inset_, 0, width() - inset_, 1);
    painter.fillRect(line, Theme::of(this).hair);
}

}  // namespace vazadar
