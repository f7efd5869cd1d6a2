#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/Card.hpp"

#include <QPainter>

#include <cmath>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

Card::Card(double padding, QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
    const int p = int(std::lround(padding));
    stack_->setContentsMargins(p, p, p, p);
    stack_->setSpacing(0);
}

void Card::add(QWidget* child) { stack_->addWidget(child); }

void Card::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()), cornerRadius);
    KitShape::paint(painter, shape, theme.surface, theme.hair);
}

}  // namespace vazadar
