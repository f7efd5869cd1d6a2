#pragma once
// A text of the kit: plain text (never rich text), in the kit's face at a size in points and
// in a colour taken from the theme, kept up to date when the theme or the fonts change.
#include <QLabel>

#include <functional>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"

namespace vazadar {

class KitText : public QLabel {
public:
    using ColourRole = std::function<QColor(const Theme&)>;
    struct Style {
        double points = 13;
        QFont::Weight weight = QFont::Normal;
        bool mono = false;
        // Extra space between letters, in points.
        double letterSpacing = 0;
    };

    KitText(const QString& text, Style style, ColourRole colour, QWidget* parent = nullptr);

    // Wraps over as many lines as it needs.
    void setWraps(bool wraps);
    void setColourRole(ColourRole colour);
    void setStyle(Style style);
    QColor currentColour() const;

protected:
    bool event(QEvent* event) override;

private:
    void restyle();

    Style style_;
    ColourRole colour_;
};

}  // namespace vazadar
