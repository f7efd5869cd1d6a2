#include "Vazadar/VazadarUI/Popover/PopoverBackdrop.hpp"

#include <QPainter>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

PopoverBackdrop::PopoverBackdrop(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PopoverBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), dark_ ? darkFill() : Theme::of(this).window);
}

}  // namespace vazadar
