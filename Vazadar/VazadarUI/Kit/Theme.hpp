#pragma once
// The UI kit's colours and typeface, dark or light. A widget takes the theme of its nearest
// ancestor that set one, else the dark theme.
#include <QColor>
#include <QMetaType>

#include <optional>
#include <string>

#include "VazadarContracts/Settings/TypefacePreset.hpp"

class QWidget;

namespace vazadar {

struct Theme {
    bool isDark = true;
    QColor window, surface, surface2, well, hair, hairStrong, text, dim, faint, gold, goldHi, goldText, terra,
        terraText, oxblood, onGold, shadow;
    TypefacePreset typeface = TypefacePreset::googleSansFlex;

    static const Theme& dark();
    static const Theme& light();
    // The variant for the appearance, with the stored typeface ("google-sans-flex" when the
    // text is missing or names no preset).
    static Theme system(bool darkAppearance, const std::optional<std::string>& storedTypeface);

    // The theme of `widget` or its nearest ancestor that has one; dark without.
    static Theme of(const QWidget* widget);
    // Gives `widget` and everything below it this theme.
    static void set(QWidget* widget, const Theme& theme);

    bool operator==(const Theme&) const = default;
};

}  // namespace vazadar

Q_DECLARE_METATYPE(vazadar::Theme)
