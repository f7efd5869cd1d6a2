#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"

namespace vazadar {

namespace {

double logicalDPI(const QWidget* widget) {
    if (widget) return widget->logicalDpiY();
    if (auto* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchY();
    return 96;
}

}  // namespace

void KitFonts::setLayoutSize(QFont& font, double points, const QWidget* widget) {
    // Qt turns font points into pixels at the screen's logical resolution; the kit's points
    // are pixels already.
    font.setPointSizeF(std::max(0.5, points) * 72.0 / logicalDPI(widget));
}

QFont KitFonts::text(const QWidget* widget, double points, QFont::Weight weight) {
    QFont font;
    if (auto* fonts = widget ? AppFonts::of(widget) : nullptr) font = fonts->font(points, weight);
    else font = QFont(QStringLiteral("Google Sans Flex"));
    font.setWeight(weight);
    setLayoutSize(font, points, widget);
    return font;
}

QFont KitFonts::mono(const QWidget* widget, double points, QFont::Weight weight) {
    std::optional<QString> family;
    if (auto* fonts = widget ? AppFonts::of(widget) : nullptr) family = fonts->monoFamily();
    if (!family && QFontDatabase::families().contains(QStringLiteral("Google Sans Code")))
        family = QStringLiteral("Google Sans Code");
    QFont font = family ? QFont(*family) : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setWeight(weight);
    font.setFixedPitch(true);
    setLayoutSize(font, points, widget);
    return font;
}

}  // namespace vazadar
