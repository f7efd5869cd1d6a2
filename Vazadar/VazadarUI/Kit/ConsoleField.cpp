#include "Vazadar/VazadarUI/Kit/KitShape.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"

#include <QEvent>
#include <QPainter>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

ConsoleField::ConsoleField(const QString& placeholder, bool mono, std::function<void()> onSubmit, QWidget* parent)
    : QLineEdit(parent), mono_(mono) {
    setPlaceholderText(placeholder);
    setFrame(false);
    setTextMargins(8, 0, 8, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    if (onSubmit) connect(this, &QLineEdit::returnPressed, this, [submit = std::move(onSubmit)] { submit(); });
    restyle();
}

QSize ConsoleField::sizeHint() const { return QSize(QLineEdit::sizeHint().width(), 26); }

bool ConsoleField::event(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Polish || type == QEvent::ParentChange || type == Theme::changeEventType()) restyle();
    return QLineEdit::event(event);
}

void ConsoleField::restyle() {
    const Theme theme = Theme::of(this);
    const QFont font = mono_ ? KitFonts::mono(this, 11) : KitFonts::text(this, 13);
    if (font != this->font()) setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::Base, Qt::transparent);
    QColor placeholder = theme.dim;
    palette.setColor(QPalette::PlaceholderText, placeholder);
    if (palette != this->palette()) setPalette(palette);
    setFixedHeight(26);
}

void ConsoleField::paintEvent(QPaintEvent* event) {
    {
        const Theme theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 6);
        KitShape::paint(painter, shape, theme.isDark ? theme.well : theme.surface, theme.hairStrong);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace vazadar
