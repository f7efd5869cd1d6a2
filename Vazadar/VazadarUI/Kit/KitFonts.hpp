#pragma once
// The kit's faces at sizes in layout points (one point is one device-independent pixel, as
// every length of the kit): the application's face of the current typeface, and its code
// face, else the system's monospaced face. One conversion for every kit widget.
#include <QFont>

class QWidget;

namespace vazadar {

struct KitFonts {
    KitFonts() = delete;
    // The application font of `widget`'s fonts (AppFonts::of), else Google Sans Flex.
    static QFont text(const QWidget* widget, double points, QFont::Weight weight = QFont::Normal);
    static QFont mono(const QWidget* widget, double points, QFont::Weight weight = QFont::Normal);
    // Without a widget: the faces above without the application's fonts.
    static QFont text(double points, QFont::Weight weight = QFont::Normal) { return text(nullptr, points, weight); }
    static QFont mono(double points, QFont::Weight weight = QFont::Normal) { return mono(nullptr, points, weight); }
    // Gives `font` the size of `points` layout points on `widget`'s screen.
    static void setLayoutSize(QFont& font, double points, const QWidget* widget);
};

}  // namespace vazadar
