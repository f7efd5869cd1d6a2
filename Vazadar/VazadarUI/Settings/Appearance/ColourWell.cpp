#include "Vazadar/VazadarUI/Settings/Appearance/ColourWell.hpp"

#include <QColorDialog>
#include <QPainter>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitOpacity.hpp"
#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

ColourWell::ColourWell(const QString& accessibleName, Picker picker, QWidget* parent)
    : QAbstractButton(parent), picker_(picker ? std::move(picker) : dialogPicker()) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        const auto picked = picker_(colour_, this->accessibleName(), window());
        if (picked && onPick) onPick(*picked);
    });
}

ColourWell::Picker ColourWell::dialogPicker() {
    return [](const QColor& current, const QString& title, QWidget* parent) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(current, parent, title);
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    };
}

void ColourWell::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void ColourWell::paintEvent(QPaintEvent*) {
    KitOpacity::paint(*this, isEnabled() ? (isDown() ? 0.75 : 1.0) : 0.45, [this](QPainter& painter) {
        const Theme theme = Theme::of(this);
        const QRectF box = QRectF(rect());
        KitShape::paint(painter, continuousRoundedRect(box, 6), theme.controlFill(), theme.hairStrong);
        painter.fillPath(continuousRoundedRect(box.adjusted(4, 4, -4, -4), 3), colour_);
    });
}

}  // namespace vazadar
