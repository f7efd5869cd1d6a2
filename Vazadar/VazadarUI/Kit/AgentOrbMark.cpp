#include "Vazadar/VazadarUI/Kit/AgentOrbMark.hpp"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

AgentOrbMark::AgentOrbMark(AgentDescriptor agent, SessionActivity activity, double size,
                           std::shared_ptr<OrbStillSource> source, QWidget* parent)
    : QWidget(parent), agent_(std::move(agent)), activity_(activity), size_(size), source_(std::move(source)) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void AgentOrbMark::setActivity(SessionActivity activity) {
    if (activity_ == activity) return;
    activity_ = activity;
    update();
}

QSize AgentOrbMark::sizeHint() const {
    const int side = int(std::ceil(size_ * 1.1));
    return QSize(side, side);
}

QRectF AgentOrbMark::badgeRect() const {
    const double side = size_ * 0.46;
    const double corner = size_ * 1.1;
    return QRectF(corner - side, corner - side, side, side);
}

void AgentOrbMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintOrb(painter);
    paintBadge(painter);
}

void AgentOrbMark::paintOrb(QPainter& painter) {
    const QRectF box(0, 0, size_, size_);
    if (source_) {
        // Twice the side, for sharp edges on dense screens.
        const QImage image = source_->orbImage(agent_, activity_, int(2 * size_));
        if (!image.isNull()) {
            painter.drawImage(box, image);
            return;
        }
    }
    const auto& palette = KitPalettes::palette(agent_.palette);
    const QColor top = KitPalettes::rampTop(palette, activity_);
    QRadialGradient fill(box.center() - QPointF(size_ * 0.12, size_ * 0.12), size_ * 0.6);
    fill.setColorAt(0, top.lighter(125));
    fill.setColorAt(1, top.darker(180));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box.adjusted(size_ * 0.08, size_ * 0.08, -size_ * 0.08, -size_ * 0.08));
}

void AgentOrbMark::paintBadge(QPainter& painter) {
    const Theme theme = Theme::of(this);
    const auto& palette = KitPalettes::palette(agent_.palette);
    const QRectF badge = badgeRect();
    QColor edge = KitPalettes::chipGlow(palette, SessionActivity::thinking);
    edge.setAlphaF(0.6f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.isDark ? QColor(23, 19, 15) : theme.surface);
    painter.drawEllipse(badge);
    // The border lies inside the circle.
    painter.setPen(QPen(edge, 0.75));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(badge.adjusted(0.375, 0.375, -0.375, -0.375));
    const QColor ink = KitPalettes::thinkingTagColour(palette, theme);
    if (const auto& symbol = agent_.glyph.symbol; symbol && KitSymbols::available(*symbol)) {
        const double side = size_ * 0.2;
        const QRectF glyph(badge.center().x() - side / 2, badge.center().y() - side / 2, side, side);
        if (KitSymbols::paint(painter, *symbol, glyph, ink, 1.5)) return;
    }
    painter.setPen(ink);
    painter.setFont(KitFonts::mono(this, size_ * 0.22, QFont::Bold));
    painter.drawText(badge, Qt::AlignCenter, QString::fromStdString(agent_.glyph.monogram));
}

}  // namespace vazadar
