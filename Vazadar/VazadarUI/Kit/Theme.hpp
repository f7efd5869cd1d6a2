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

    // The settings colours; each depends only on isDark.
    QColor secondaryText() const;
    QColor tertiaryText() const;
    QColor positive() const;
    QColor labelText() const;
    QColor selectedFill() const;
    QColor recessed() const;
    QColor selectedSegment() const;
    QColor controlFill() const;
    QColor cardFill() const;

    static const Theme& dark();
    static const Theme& light();
    // The variant for the appearance, with the stored typeface ("google-sans-flex" when the
    // text is missing or names no preset).
    static Theme system(bool darkAppearance, const std::optional<std::string>& storedTypeface);

    // The theme of `widget` or its nearest ancestor that has one; dark without.
    static Theme of(const QWidget* widget);
    // Gives `widget` and everything below it this theme; each of them then receives an event
    // of `changeEventType()`.
    static void set(QWidget* widget, const Theme& theme);
    static int changeEventType();

    bool operator==(const Theme&) const = default;
};

}  // namespace vazadar

Q_DECLARE_METATYPE(vazadar::Theme)
