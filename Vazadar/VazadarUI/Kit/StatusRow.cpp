#include "Vazadar/VazadarUI/Kit/StatusRow.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {
constexpr double sideInset = 14, rowHeight = 40, dotSize = 6, gap = 8, titleWidth = 118, minSpace = 8;
}  // namespace

StatusRow::StatusRow(const QString& title, const QString& path, const QString& value, bool ok, bool neutral,
                     std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), title_(title), path_(path), value_(value), ok_(ok), neutral_(neutral), accent_(accent) {
    setAccessibleName(title + QStringLiteral(", ") + path + QStringLiteral(", ") + value);
    setFixedHeight(int(rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

StatusRow::State StatusRow::state() const {
    if (neutral_) return State::neutral;
    return ok_ ? State::good : State::problem;
}

QColor StatusRow::dotColour() const {
    const Theme theme = Theme::of(this);
    switch (state()) {
        case State::neutral: return theme.dim;
        case State::good: return accent_.value_or(theme.gold);
        case State::problem: return theme.terra;
    }
    return theme.dim;
}

bool StatusRow::dotGlows() const { return state() != State::neutral && Theme::of(this).isDark; }

QColor StatusRow::valueColour() const {
    const Theme theme = Theme::of(this);
    switch (state()) {
        case State::neutral: return theme.dim;
        case State::good: return theme.text;
        case State::problem: return theme.terraText;
    }
    return theme.text;
}

QSize StatusRow::sizeHint() const {
    const double value = QFontMetricsF(KitFonts::mono(this, 11)).horizontalAdvance(value_);
    return QSize(int(std::ceil(2 * sideInset + dotSize + 3 * gap + titleWidth + minSpace + value + 120)), int(rowHeight));
}

void StatusRow::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double midY = height() / 2.0;
    double x = sideInset;
    const QColor dot = dotColour();
    const QPointF centre(x + dotSize / 2, midY);
    if (dotGlows()) {
        QRadialGradient glow(centre, dotSize / 2 + StatusDot::glowRadius);
        QColor inner = dot;
        inner.setAlphaF(float(StatusDot::glowOpacity));
        QColor outer = dot;
        outer.setAlphaF(0);
        glow.setColorAt(0.45, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, dotSize / 2 + StatusDot::glowRadius, dotSize / 2 + StatusDot::glowRadius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(centre, dotSize / 2, dotSize / 2);
    x += dotSize + gap;

    const QFont titleFont = KitFonts::text(this, 13);
    painter.setFont(titleFont);
    painter.setPen(theme.text);
    const QRectF titleBox(x, 0, titleWidth, height());
    painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(titleFont).elidedText(title_, Qt::ElideRight, titleWidth));
    x += titleWidth + gap;

    // The value keeps its whole width; the path gives way first.
    const QFont mono = KitFonts::mono(this, 11);
    const QFontMetricsF monoMetrics(mono);
    const double valueWidth = monoMetrics.horizontalAdvance(value_);
    const double right = width() - sideInset;
    painter.setFont(mono);
    painter.setPen(valueColour());
    painter.drawText(QRectF(right - valueWidth, 0, valueWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, value_);
    const double pathRoom = std::max(0.0, right - valueWidth - minSpace - x);
    painter.setPen(theme.dim);
    painter.drawText(QRectF(x, 0, pathRoom, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     monoMetrics.elidedText(path_, Qt::ElideMiddle, pathRoom));
}

}  // namespace vazadar
