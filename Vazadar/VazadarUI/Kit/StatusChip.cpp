#include "Vazadar/VazadarUI/Kit/StatusChip.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {
constexpr double sideInset = 10, chipHeight = 24, dotSize = 7, gap = 6;
}  // namespace

StatusChip::StatusChip(const QString& text, QColor dot, QWidget* parent) : QWidget(parent) {
    set(text, dot);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusChip::set(const QString& text, QColor dot) {
    text_ = text;
    dot_ = dot;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont StatusChip::textFont() const { return KitFonts::text(this, 12); }

QSize StatusChip::sizeHint() const {
    const double width = 2 * sideInset + dotSize + gap + QFontMetricsF(textFont()).horizontalAdvance(text_);
    return QSize(int(std::ceil(width)), int(chipHeight));
}

void StatusChip::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double r = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.controlFill());
    painter.drawRoundedRect(box, r, r);
    painter.setPen(QPen(theme.hair, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    painter.drawEllipse(QPointF(sideInset + dotSize / 2, box.center().y()), dotSize / 2, dotSize / 2);
    painter.setPen(theme.labelText());
    painter.setFont(textFont());
    painter.drawText(box.adjusted(sideInset + dotSize + gap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

}  // namespace vazadar
