#pragma once
// The tray icon's drawing of the keypad: eight keys around a centre mark that says whether
// Vazadar drives the keypad, has released it, or a session needs the user.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <QString>

#include "VazadarContracts/Palette/OrbPalette.hpp"

namespace vazadar {

namespace MenuGlyph {

enum class Mode { normal, waiting, released, waitingReleased };

// Size in device-independent pixels.
inline constexpr int width = 20;
inline constexpr int height = 18;

QColor defaultAccent();
// The third colour of the palette's waitingQuestion ramp, else the default accent.
QColor accentColor(const OrbPalette& palette);
// "Vazadar: in control", "Vazadar: keypad released" or "Vazadar: a session needs you".
QString accessibilityDescription(Mode mode);
// The drawing colour of the keys and the mark: the palette's window text (trays have no
// template images to tint).
QColor baseColor(const QPalette& palette);
// Draws into `rect` of the painter's (y-down) coordinates; the drawing's own coordinates
// run up from the rectangle's lower-left corner.
void draw(QPainter& painter, Mode mode, const QColor& base, const QColor& accent, const QRectF& rect);
// The glyph at 20 × 18 × `scale` pixels, transparent around the drawing.
QImage image(Mode mode, const QColor& base, const QColor& accent, int scale);
// The glyph at 1× and 2×.
QIcon icon(Mode mode, const QPalette& palette, const QColor& accent);

}  // namespace MenuGlyph

}  // namespace vazadar
