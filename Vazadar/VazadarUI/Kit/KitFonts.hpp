#pragma once
// The kit's faces: the application's proportional face and its code face at a fixed size,
// else the system's monospaced face. Sizes are in points of the layout (one pixel at 1x).
#include <QFont>

namespace vazadar {

struct KitFonts {
    KitFonts() = delete;
    static QFont text(double points, QFont::Weight weight = QFont::Normal);
    static QFont mono(double points, QFont::Weight weight = QFont::Normal);
};

}  // namespace vazadar
