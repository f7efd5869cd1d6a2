#include "Vazadar/VazadarUI/Agents/AgentsPageStyle.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Vazadar/VazadarApp/Settings/ChipColours.hpp"
#include "Vazadar/VazadarApp/Settings/OrbPaletteCache.hpp"
#include "Vazadar/VazadarUI/Kit/SymbolView.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

std::shared_ptr<const OrbPalette> AgentsPageStyle::palette(const AdapterPaletteSpec& spec) {
    return OrbPaletteCache::shared().palette(spec);
}

QColor AgentsPageStyle::rgb(uint32_t colour) {
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

QColor AgentsPageStyle::glow(const OrbPalette& palette, SessionActivity activity) {
    return rgb(ChipColours::glow(palette, activity));
}

QColor AgentsPageStyle::tag(const OrbPalette& palette, SessionActivity activity, const Theme& theme) {
    auto colour = ChipColours::tag(palette, activity, theme.isDark);
    return colour ? rgb(*colour) : theme.faint;
}

KitText* AgentsPageStyle::text(const std::string& text, double points, KitText::ColourRole colour, QFont::Weight weight,
                               bool mono, bool wraps) {
    KitText::Style style;
    style.points = points;
    style.weight = weight;
    style.mono = mono;
    auto* label = new KitText(q(text), style, std::move(colour));
    label->setWraps(wraps);
    return label;
}

void TintedPanel::setLook(Look look) {
    look_ = std::move(look);
    update();
}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = look_.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, look_.radius, look_.radius);
    painter.fillPath(path, look_.fill);
    if (look_.borderWidth > 0) {
        painter.setPen(QPen(look_.border, look_.borderWidth));
        painter.drawPath(path);
    }
}

QWidget* AgentsPageStyle::symbol(const std::string& name, double points, QColor colour) {
    return new SymbolView(name, points, [colour](const Theme&) { return colour; });
}

}  // namespace vazadar
