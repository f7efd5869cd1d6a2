#include "Vazadar/VazadarUI/Kit/KitText.hpp"

#include <QEvent>

#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"

namespace vazadar {

KitText::KitText(const QString& text, Style style, ColourRole colour, QWidget* parent)
    : QLabel(parent), style_(style), colour_(std::move(colour)) {
    setTextFormat(Qt::PlainText);
    setText(text);
    restyle();
}

void KitText::setWraps(bool wraps) {
    setWordWrap(wraps);
}

void KitText::setColourRole(ColourRole colour) {
    colour_ = std::move(colour);
    restyle();
}

void KitText::setStyle(Style style) {
    style_ = style;
    restyle();
}

QColor KitText::currentColour() const { return colour_ ? colour_(Theme::of(this)) : QColor(); }

bool KitText::event(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::Polish || type == QEvent::ParentChange || type == Theme::changeEventType()) restyle();
    return QLabel::event(event);
}

void KitText::restyle() {
    QFont font = style_.mono ? KitFonts::mono(this, style_.points, style_.weight)
                             : KitFonts::text(this, style_.points, style_.weight);
    if (style_.letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, style_.letterSpacing);
    if (font != this->font()) setFont(font);
    if (!colour_) return;
    const QColor colour = colour_(Theme::of(this));
    QPalette palette = this->palette();
    if (palette.color(QPalette::WindowText) != colour) {
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
        setPalette(palette);
    }
}

}  // namespace vazadar
