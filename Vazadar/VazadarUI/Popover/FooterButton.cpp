#include "Vazadar/VazadarUI/Popover/FooterButton.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

namespace vazadar {

namespace {

QFont titleFont(const QWidget* widget) { return AppFonts::fontFor(widget, 12, QFont::Medium); }
QFont keysFont(const QWidget* widget) { return AppFonts::monoFontFor(widget, 10.5, QFont::Normal); }

}  // namespace

FooterButton::FooterButton(const QString& title, const QString& keys, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), keys_(keys) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(26);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize FooterButton::sizeHint() const {
    double width = 16 + QFontMetricsF(titleFont(this)).horizontalAdvance(text());
    if (!keys_.isEmpty()) width += 6 + QFontMetricsF(keysFont(this)).horizontalAdvance(keys_);
    return {static_cast<int>(std::ceil(width)), 26};
}

void FooterButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hover_ = true;
    update();
}

void FooterButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hover_ = false;
    update();
}

void FooterButton::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (hover_) painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), QColor(255, 255, 255, 15));
    QColor ink = theme.text;
    ink.setAlphaF(0.9);
    const QFont title = titleFont(this);
    const QFontMetricsF titleMetrics(title);
    const double baseline = (height() + titleMetrics.ascent() - titleMetrics.descent()) / 2;
    painter.setFont(title);
    painter.setPen(ink);
    painter.drawText(QPointF(8, baseline), text());
    if (keys_.isEmpty()) return;
    painter.setFont(keysFont(this));
    painter.setPen(theme.faint);
    painter.drawText(QPointF(8 + titleMetrics.horizontalAdvance(text()) + 6, baseline), keys_);
}

}  // namespace vazadar
