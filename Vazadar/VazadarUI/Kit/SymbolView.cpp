#include "Vazadar/VazadarUI/Kit/SymbolView.hpp"

#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/KitSymbols.hpp"

namespace vazadar {

SymbolView::SymbolView(std::string symbol, double points, ColourRole colour, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), points_(points), colour_(std::move(colour)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolView::setColourRole(ColourRole colour) {
    colour_ = std::move(colour);
    update();
}

QSize SymbolView::sizeHint() const {
    const int side = int(std::ceil(points_ * 1.15));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A symbol at a font size fills about its cap height plus a little.
    const double side = std::min<double>({points_ * 1.05, double(width()), double(height())});
    const QRectF box(QPointF(0, 0), QSizeF(side, side));
    KitSymbols::paint(painter, symbol_, box.translated(QRectF(rect()).center() - box.center()),
                      colour_(Theme::of(this)));
}

}  // namespace vazadar
