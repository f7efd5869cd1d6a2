#include "Vazadar/VazadarUI/Popover/PopoverFont.hpp"

#include <QApplication>
#include <QFontDatabase>

namespace vazadar::PopoverFont {

QFont app(double size, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

QFont code(double size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(size);
    font.setWeight(weight);
    return font;
}

}  // namespace vazadar::PopoverFont
