#include "Vazadar/VazadarUI/Kit/AdapterBadge.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitPalettes.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {
constexpr double badgeHeight = 15, sideInset = 5, gap = 3, symbolSize = 7.5;
}  // namespace

AdapterBadge::AdapterBadge(const AgentDescriptor& agent, QWidget* parent)
    : AdapterBadge(agent, KitPalettes::palette(agent.palette), parent) {}

AdapterBadge::AdapterBadge(const AgentDescriptor& agent, const OrbPalette& palette, QWidget* parent)
    : QWidget(parent), agent_(agent), palette_(palette) {
    setAccessibleName(QString::fromStdString(agent.displayName));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool AdapterBadge::showsSymbol() const { return agent_.glyph.symbol && KitSymbols::available(*agent_.glyph.symbol); }

double AdapterBadge::glyphWidth() const {
    if (showsSymbol()) return symbolSize + 1;
    return QFontMetricsF(KitFonts::mono(this, 8.5, QFont::Bold))
        .horizontalAdvance(QString::fromStdString(agent_.glyph.monogram));
}

QSize AdapterBadge::sizeHint() const {
    const double name =
        QFontMetricsF(KitFonts::text(this, 10, QFont::DemiBold)).horizontalAdvance(QString::fromStdString(agent_.shortName));
    return QSize(int(std::ceil(2 * sideInset + glyphWidth() + gap + name)), int(badgeHeight));
}

void AdapterBadge::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double r = box.height() / 2;
    QColor glow = KitPalettes::chipGlow(palette_, SessionActivity::thinking);
    QColor fill = glow;
    fill.setAlphaF(theme.isDark ? 0.14f : 0.16f);
    QColor edge = glow;
    edge.setAlphaF(theme.isDark ? 0.38f : 0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, r, r);
    painter.setPen(QPen(edge, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), r - 0.25, r - 0.25);

    const QColor ink = KitPalettes::thinkingTagColour(palette_, theme);
    double x = sideInset;
    if (showsSymbol()) {
        KitSymbols::paint(painter, *agent_.glyph.symbol, QRectF(x, box.center().y() - symbolSize / 2, symbolSize, symbolSize),
                          ink, 1.5);
    } else {
        painter.setPen(ink);
        painter.setFont(KitFonts::mono(this, 8.5, QFont::Bold));
        painter.drawText(QRectF(x, 0, glyphWidth() + 1, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         QString::fromStdString(agent_.glyph.monogram));
    }
    x += glyphWidth() + gap;
    painter.setPen(ink);
    painter.setFont(KitFonts::text(this, 10, QFont::DemiBold));
    painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(agent_.shortName));
}

}  // namespace vazadar
