#include "Vazadar/VazadarUI/Kit/ConsoleButton.hpp"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

constexpr double cornerRadius = 6;
constexpr double borderWidth = 0.75;

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

struct Look {
    QFont::Weight weight = QFont::Medium;
    QColor label;
    std::optional<QBrush> fill;
    std::optional<QColor> border;
    std::optional<QColor> glow;
};

Look look(ButtonKind kind, const Theme& theme, const std::optional<QColor>& fill, const QRectF& rect) {
    auto gradient = [&](QColor top, QColor bottom) {
        QLinearGradient g(rect.topLeft(), rect.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        return QBrush(g);
    };
    const QColor whiteEdge = QColor::fromRgbF(1, 1, 1, 0.22f);
    switch (kind) {
        case ButtonKind::primary:
            if (fill) return {QFont::DemiBold, QColor(20, 16, 13), gradient(*fill, withAlpha(*fill, 0.82)), whiteEdge,
                              withAlpha(*fill, 0.35)};
            return {QFont::DemiBold, theme.onGold, gradient(theme.goldHi, theme.gold), whiteEdge,
                    withAlpha(theme.gold, 0.35)};
        case ButtonKind::secondary: return {QFont::Medium, theme.text, QBrush(theme.surface2), theme.hairStrong, {}};
        case ButtonKind::quiet: return {QFont::Medium, theme.dim, {}, {}, {}};
        case ButtonKind::danger: return {QFont::Medium, theme.oxblood, QBrush(theme.surface2), theme.hairStrong, {}};
        case ButtonKind::attention:
            return {QFont::DemiBold, QColor(31, 13, 5), gradient(QColor(236, 132, 85), theme.terra), whiteEdge,
                    withAlpha(theme.terra, 0.4)};
    }
    return {};
}

}  // namespace

ConsoleButton::ConsoleButton(const QString& title, ButtonKind kind, QWidget* parent)
    : QAbstractButton(parent), kind_(kind) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
}

void ConsoleButton::setKind(ButtonKind kind) {
    kind_ = kind;
    update();
}

void ConsoleButton::setCompact(bool compact) {
    compact_ = compact;
    updateGeometry();
    update();
}

void ConsoleButton::setFill(std::optional<QColor> fill) {
    fill_ = std::move(fill);
    update();
}

QFont ConsoleButton::labelFont() const {
    return KitFonts::text(this, compact_ ? 11.5 : 12.5, look(kind_, Theme::of(this), fill_, QRectF()).weight);
}

QSize ConsoleButton::sizeHint() const {
    const double margin = compact_ ? 8 : 12;
    const double width = QFontMetricsF(labelFont()).horizontalAdvance(text()) + 2 * margin;
    return QSize(int(std::ceil(width)), compact_ ? 22 : 26);
}

double ConsoleButton::drawnOpacity() const { return KitOpacity::ofButton(*this); }

void ConsoleButton::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, drawnOpacity(), [this](QPainter& painter) { paintFace(painter); });
}

void ConsoleButton::paintFace(QPainter& p) {
    const Theme theme = Theme::of(this);
    const QRectF area = QRectF(rect());
    const Look l = look(kind_, theme, fill_, area);
    const QPainterPath shape = continuousRoundedRect(area, cornerRadius);
    if (l.glow && theme.isDark) {
        // A soft halo in place of a blurred shadow: rings fading outwards from the shape.
        for (int ring = 3; ring >= 1; --ring) {
            p.setPen(QPen(withAlpha(*l.glow, l.glow->alphaF() / (ring + 1)), ring * 2.0));
            p.drawPath(shape);
        }
    }
    p.setClipPath(shape);
    if (l.fill) p.fillPath(shape, *l.fill);
    if (l.border) {
        p.setPen(QPen(*l.border, borderWidth * 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);  // half the stroke lies inside the clip
    }
    p.setPen(l.label);
    p.setFont(labelFont());
    p.drawText(area, Qt::AlignCenter, text());
}

}  // namespace vazadar
