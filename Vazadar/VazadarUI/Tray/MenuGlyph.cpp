#include "Vazadar/VazadarUI/Tray/MenuGlyph.hpp"

#include <QPainterPath>
#include <QPen>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace vazadar::MenuGlyph {

namespace {
// Lower-left corners of the eight keys; the centre cell stays empty.
constexpr std::array<std::array<double, 2>, 8> keyCorners{
    {{2, 1}, {8, 1}, {14, 1}, {2, 7}, {14, 7}, {2, 13}, {8, 13}, {14, 13}}};

bool isWaiting(Mode mode) { return mode == Mode::waiting || mode == Mode::waitingReleased; }
}  // namespace

QColor defaultAccent() {
    static const QColor accent = QColor::fromRgb(224, 112, 63);
    return accent;
}

QColor accentColor(const OrbPalette& palette) {
    auto ramp = palette.ramps.find(SessionActivity::waitingQuestion);
    if (ramp == palette.ramps.end() || ramp->second.size() < 3) return defaultAccent();
    uint32_t rgb = ramp->second[2];
    return QColor::fromRgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                           static_cast<int>(rgb & 0xFF));
}

QString accessibilityDescription(Mode mode) {
    switch (mode) {
        case Mode::normal: return QStringLiteral("Vazadar: in control");
        case Mode::released: return QStringLiteral("Vazadar: keypad released");
        case Mode::waiting:
        case Mode::waitingReleased: break;
    }
    return QStringLiteral("Vazadar: a session needs you");
}

QColor baseColor(const QPalette& palette) { return palette.color(QPalette::Active, QPalette::WindowText); }

void draw(QPainter& painter, Mode mode, const QColor& base, const QColor& accent, const QRectF& rect) {
    const double u = rect.width() / width;
    const double v = rect.height() / height;
    // A box given by its lower-left corner and size in glyph units, in painter coordinates.
    auto box = [&](double x, double y, double w, double h) {
        return QRectF(rect.left() + x * u, rect.bottom() - (y + h) * v, w * u, h * v);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);

    QColor keys = base;
    keys.setAlphaF(base.alphaF() * (mode == Mode::normal || mode == Mode::waiting ? 0.45f : 0.3f));
    painter.setBrush(keys);
    for (const auto& corner : keyCorners) painter.drawRoundedRect(box(corner[0], corner[1], 4, 4), u, v);

    if (isWaiting(mode)) {
        painter.setBrush(accent);
        painter.drawEllipse(box(6.6, 5.6, 6.8, 6.8));
    } else if (mode == Mode::released) {
        painter.setBrush(Qt::NoBrush);
        QPen pen(base);
        pen.setWidthF(1.2 * std::min(u, v));
        painter.setPen(pen);
        painter.drawEllipse(box(7.6, 6.6, 4.8, 4.8));
    } else {
        painter.setBrush(base);
        painter.drawEllipse(box(7.1, 6.1, 5.8, 5.8));
    }
    painter.restore();
}

QImage image(Mode mode, const QColor& base, const QColor& accent, int scale) {
    scale = std::max(1, scale);
    QImage out(width * scale, height * scale, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    draw(painter, mode, base, accent, QRectF(0, 0, out.width(), out.height()));
    painter.end();
    out.setDevicePixelRatio(scale);
    return out;
}

QIcon icon(Mode mode, const QPalette& palette, const QColor& accent) {
    QIcon out;
    QColor base = baseColor(palette);
    for (int scale : {1, 2}) out.addPixmap(QPixmap::fromImage(image(mode, base, accent, scale)));
    return out;
}

}  // namespace vazadar::MenuGlyph
