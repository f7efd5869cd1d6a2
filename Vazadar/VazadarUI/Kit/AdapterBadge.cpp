#include "Vazadar/VazadarUI/Kit/AdapterBadge.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

QFont badgeFont() { return KitFonts::text(11.5, QFont::DemiBold); }

}  // namespace

AdapterBadge::AdapterBadge(const AgentDescriptor& agent, QWidget* parent)
    : QWidget(parent),
      name_(QString::fromStdString(agent.displayName)),
      tint_(KitPalettes::rampTop(KitPalettes::palette(agent.palette), SessionActivity::thinking)) {
    setFixedSize(sizeHint());
    setAccessibleName(name_);
}

QSize AdapterBadge::sizeHint() const {
    const double width = QFontMetricsF(badgeFont()).horizontalAdvance(name_) + 8 + 8 + 6 + 10;
    return QSize(int(std::ceil(width)), 22);
}

void AdapterBadge::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = tint_;
    fill.setAlphaF(0.14);
    QColor edge = tint_;
    edge.setAlphaF(0.45);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint_);
    painter.drawEllipse(QPointF(box.left() + 12, box.center().y()), 4, 4);
    painter.setPen(theme.text);
    painter.setFont(badgeFont());
    painter.drawText(box.adjusted(22, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, name_);
}

}  // namespace vazadar
