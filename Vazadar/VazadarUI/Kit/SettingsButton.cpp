#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

namespace {

constexpr double symbolGap = 6;

}  // namespace

SettingsButton::SettingsButton(const QString& title, SettingsButtonKind kind, Flags flags, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), flags_(flags) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SettingsButton::Metrics SettingsButton::metrics(SettingsButtonKind kind, const Flags& f) {
    const bool primary = kind == SettingsButtonKind::primary;
    if (f.large && f.mini) return {40, 10, 12, primary ? 20.0 : 9.0};
    if (f.large) return {40, 10, f.small ? 13.0 : 14.0, primary ? 20.0 : (f.small ? 12.0 : 16.0)};
    if (f.mini) return {24, 7, 12, 9};
    if (f.small) return {30, 8, 13, 12};
    return {34, 9, 14, 16};
}

void SettingsButton::setFlags(Flags flags) {
    flags_ = flags;
    updateGeometry();
    update();
}

double SettingsButton::drawnOpacity() const { return KitOpacity::ofButton(*this); }

QFont SettingsButton::labelFont() const {
    return KitFonts::text(this, metrics(kind_, flags_).fontSize,
                          kind_ == SettingsButtonKind::primary ? QFont::Bold : QFont::Medium);
}

QSize SettingsButton::sizeHint() const {
    const auto m = metrics(kind_, flags_);
    double width = QFontMetricsF(labelFont()).horizontalAdvance(text()) + 2 * m.sideInset;
    if (!symbol_.empty()) width += m.fontSize + symbolGap;
    return QSize(int(std::ceil(width)), int(m.height));
}

void SettingsButton::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, drawnOpacity(), [this](QPainter& painter) { paintFace(painter); });
}

void SettingsButton::paintFace(QPainter& painter) {
    const Theme theme = Theme::of(this);
    const auto m = metrics(kind_, flags_);
    const QRectF box = QRectF(rect());
    const QPainterPath shape = continuousRoundedRect(box, m.cornerRadius);
    QColor label;
    if (kind_ == SettingsButtonKind::primary) {
        painter.fillPath(shape, theme.gold);
        label = QColor(26, 18, 8);
    } else {
        KitShape::paint(painter, shape, flags_.selected ? theme.selectedFill() : theme.controlFill(), theme.hairStrong);
        label = flags_.destructive ? theme.oxblood : (flags_.mini ? theme.secondaryText() : theme.text);
    }
    painter.setPen(label);
    painter.setFont(labelFont());
    QRectF textBox = box.adjusted(m.sideInset, 0, -m.sideInset, 0);
    if (!symbol_.empty()) {
        // The symbol and the title centred together.
        const double textWidth = QFontMetricsF(labelFont()).horizontalAdvance(text());
        const double left = box.center().x() - (m.fontSize + symbolGap + textWidth) / 2;
        KitSymbols::paint(painter, symbol_, QRectF(left, box.center().y() - m.fontSize / 2, m.fontSize, m.fontSize), label);
        textBox = QRectF(left + m.fontSize + symbolGap, box.top(), textWidth + 1, box.height());
    }
    painter.drawText(textBox, Qt::AlignCenter, text());
}

void SettingsButton::setSymbol(std::string symbol) {
    symbol_ = std::move(symbol);
    updateGeometry();
    update();
}

}  // namespace vazadar
