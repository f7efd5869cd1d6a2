#include "Vazadar/VazadarUI/Kit/Theme.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace vazadar {

namespace {

constexpr const char* themeProperty = "vazadarTheme";

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

Theme makeDark() {
    Theme t;
    t.isDark = true;
    t.window = rgb(16, 13, 11);
    t.surface = rgb(23, 19, 15);
    t.surface2 = rgb(33, 27, 22);
    t.well = rgb(11, 9, 8);
    t.hair = rgb(42, 36, 32);
    t.hairStrong = rgb(58, 50, 43);
    t.text = rgb(242, 232, 220);
    t.dim = rgb(156, 143, 128);
    t.faint = rgb(107, 96, 85);
    t.gold = rgb(217, 164, 65);
    t.goldHi = rgb(240, 196, 106);
    t.goldText = rgb(226, 177, 83);
    t.terra = rgb(224, 112, 63);
    t.terraText = rgb(236, 132, 85);
    t.oxblood = rgb(208, 70, 58);
    t.onGold = rgb(28, 18, 8);
    t.shadow = QColor::fromRgbF(0, 0, 0, 0.55f);
    return t;
}

Theme makeLight() {
    Theme t;
    t.isDark = false;
    t.window = rgb(245, 241, 235);
    t.surface = rgb(255, 253, 249);
    t.surface2 = rgb(236, 229, 220);
    t.well = rgb(20, 17, 14);
    t.hair = rgb(224, 215, 203);
    t.hairStrong = rgb(207, 195, 180);
    t.text = rgb(31, 25, 19);
    t.dim = rgb(106, 95, 83);
    t.faint = rgb(154, 142, 129);
    t.gold = rgb(217, 164, 65);
    t.goldHi = rgb(232, 184, 90);
    t.goldText = rgb(148, 100, 20);
    t.terra = rgb(217, 105, 62);
    t.terraText = rgb(180, 80, 31);
    t.oxblood = rgb(179, 52, 42);
    t.onGold = rgb(28, 18, 8);
    t.shadow = QColor::fromRgbF(58 / 255.0f, 42 / 255.0f, 28 / 255.0f, 0.18f);
    return t;
}

}  // namespace

QColor Theme::secondaryText() const { return isDark ? rgb(185, 170, 148) : rgb(79, 68, 57); }
QColor Theme::tertiaryText() const { return isDark ? rgb(141, 128, 110) : rgb(106, 95, 83); }
QColor Theme::positive() const { return isDark ? rgb(127, 191, 106) : rgb(76, 138, 58); }
QColor Theme::labelText() const { return isDark ? rgb(216, 203, 184) : rgb(58, 48, 41); }
QColor Theme::selectedFill() const { return isDark ? rgb(34, 28, 22) : rgb(234, 223, 205); }
QColor Theme::recessed() const { return isDark ? rgb(11, 9, 8) : rgb(239, 233, 224); }
QColor Theme::selectedSegment() const { return isDark ? rgb(42, 36, 32) : rgb(224, 215, 203); }
QColor Theme::controlFill() const { return isDark ? rgb(29, 24, 19) : rgb(255, 253, 249); }
QColor Theme::cardFill() const { return isDark ? rgb(17, 13, 11) : rgb(255, 253, 249); }

const Theme& Theme::dark() {
    static const Theme theme = makeDark();
    return theme;
}

const Theme& Theme::light() {
    static const Theme theme = makeLight();
    return theme;
}

Theme Theme::system(bool darkAppearance, const std::optional<std::string>& storedTypeface) {
    Theme theme = darkAppearance ? dark() : light();
    if (storedTypeface) theme.typeface = fromString<TypefacePreset>(*storedTypeface).value_or(TypefacePreset::googleSansFlex);
    return theme;
}

Theme Theme::of(const QWidget* widget) {
    for (auto* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(themeProperty);
        if (value.canConvert<Theme>()) return value.value<Theme>();
    }
    return dark();
}

void Theme::set(QWidget* widget, const Theme& theme) {
    widget->setProperty(themeProperty, QVariant::fromValue(theme));
    QEvent changed{QEvent::Type(changeEventType())};
    QCoreApplication::sendEvent(widget, &changed);
    for (auto* child : widget->findChildren<QWidget*>()) QCoreApplication::sendEvent(child, &changed);
    widget->update();
}

int Theme::changeEventType() {
    static const int type = QEvent::registerEventType();
    return type;
}

}  // namespace vazadar
