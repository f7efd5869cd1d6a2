#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vazadar {

QFont KitFonts::text(double points, QFont::Weight weight) {
    QFont font(QStringLiteral("Google Sans Flex"));
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    return font;
}

QFont KitFonts::mono(double points, QFont::Weight weight) {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Google Sans Code"))
                     ? QFont(QStringLiteral("Google Sans Code"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(std::max(1, int(std::lround(points))));
    font.setWeight(weight);
    font.setFixedPitch(true);
    return font;
}

}  // namespace vazadar
