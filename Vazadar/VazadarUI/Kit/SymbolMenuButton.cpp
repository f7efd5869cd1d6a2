#include "Vazadar/VazadarUI/Kit/SymbolMenuButton.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"
#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

SymbolMenuButton::SymbolMenuButton(std::string symbol, double points, const QString& accessibleName, QWidget* parent)
    : QToolButton(parent), symbol_(std::move(symbol)), points_(points) {
    setAccessibleName(accessibleName);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolMenuButton::sizeHint() const { return QSize(int(points_ + 6), int(points_ + 6)); }

void SymbolMenuButton::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, isEnabled() ? (isDown() ? 0.75 : 1.0) : 0.45, [this](QPainter& painter) {
        const Theme theme = Theme::of(this);
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        KitSymbols::paint(painter, symbol_, box, theme.secondaryText());
    });
}

}  // namespace vazadar
