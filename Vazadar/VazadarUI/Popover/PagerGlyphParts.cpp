#include "Vazadar/VazadarUI/Popover/PagerGlyphParts.hpp"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <numbers>

namespace vazadar {

namespace {

QPainterPath line(std::initializer_list<QPointF> points) {
    QPainterPath path;
    auto it = points.begin();
    path.moveTo(*it);
    for (++it; it != points.end(); ++it) path.lineTo(*it);
    return path;
}

QPainterPath ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

// An arc around `centre` from angle `from` to `to` (radians, y down, increasing angle).
QPainterPath arc(QPointF centre, double radius, double from, double to) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double degrees = 180 / std::numbers::pi;
    QPainterPath path;
    // Qt's angles turn the other way (y up).
    path.arcMoveTo(box, -from * degrees);
    path.arcTo(box, -from * degrees, -(to - from) * degrees);
    return path;
}

QColor withOpacity(QColor colour, double opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

const QColor cream(0xF2, 0xEA, 0xD8);

}  // namespace

QPainterPath PagerGlyphPart::region() const {
    if (strokeWidth <= 0) {
        QPainterPath filled = path;
        filled.setFillRule(Qt::WindingFill);
        return filled;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(strokeWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

std::vector<PagerGlyphPart> PagerGlyphParts::keypad(bool connected, bool released, bool active, double lineWidth) {
    const QColor colour = !connected ? QColor(0xF0, 0xA0, 0x70)
                          : !released ? QColor(0x6E, 0xE7, 0xB7)
                          : active    ? QColor(0xFD, 0xE0, 0x47)
                                      : QColor(0xF2, 0xC9, 0x4C);
    std::vector<PagerGlyphPart> parts;
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 9, 12, 12), 2.5, 2.5);
    parts.push_back({body, lineWidth, colour});
    QPainterPath dots;
    for (double y : {11.6, 14.1, 16.6})
        for (double x : {5.6, 8.1, 10.6}) dots.addEllipse(QRectF(x, y, 1.8, 1.8));
    parts.push_back({dots, 0, colour});
    QPainterPath cable;
    cable.moveTo(9, 9);
    cable.lineTo(9, 6.5);
    cable.cubicTo(9, 5.11925, 10.11925, 4, 11.5, 4);
    cable.lineTo(connected ? 20 : 14, 4);
    parts.push_back({cable, lineWidth, colour});
    if (!connected) {
        parts.push_back({line({{14.6, 1.6}, {17, 6.4}}), lineWidth, cream});
        parts.push_back({line({{17.5, 4}, {21, 4}}), lineWidth, withOpacity(colour, 0.55), 0.55});
    }
    return parts;
}

std::vector<PagerGlyphPart> PagerGlyphParts::phone(PagerDeviceStatusTone tone, double lineWidth, double thinLineWidth) {
    static constexpr QRgb colours[] = {0x8A867E, 0xF0A070, 0x6EE7B7, 0xF2C94C};
    static constexpr double inner[] = {0.38, 0.55, 1, 1};
    static constexpr double outer[] = {0.24, 0.38, 0.75, 0.75};
    const auto t = size_t(tone);
    const QColor colour(colours[t]);
    std::vector<PagerGlyphPart> parts;
    QPainterPath body;
    body.addRoundedRect(QRectF(7, 8.5, 10, 12.5), 2.2, 2.2);
    parts.push_back({body, lineWidth, colour});
    parts.push_back({line({{10.5, 18.6}, {13.5, 18.6}}), thinLineWidth, colour});
    if (tone == PagerDeviceStatusTone::disabled || tone == PagerDeviceStatusTone::disconnected) {
        const QColor slash = tone == PagerDeviceStatusTone::disabled ? QColor(0xB8, 0xB3, 0xA8) : cream;
        parts.push_back({line({{9.6, 1.5}, {14.4, 6.9}}), lineWidth, slash});
    }
    parts.push_back({arc({12, 8.971281292110204}, 3.8, -2.3243169433946083, -0.817275710195185), thinLineWidth,
                     withOpacity(colour, inner[t]), inner[t]});
    parts.push_back({arc({12, 8.692385001282013}, 6.5, -2.3570228929382036, -0.7845697606515893), thinLineWidth,
                     withOpacity(colour, outer[t]), outer[t]});
    return parts;
}

std::vector<PagerGlyphPart> PagerGlyphParts::checkSetup(CheckSetupStatus status, bool active, double lineWidth) {
    const QColor colour = status == CheckSetupStatus::ok      ? QColor(0x6E, 0xE7, 0xB7)
                          : status == CheckSetupStatus::problem ? QColor(0xF0, 0xA0, 0x70)
                          : active                              ? QColor(0xFD, 0xE0, 0x47)
                                                                : QColor(0xF2, 0xC9, 0x4C);
    std::vector<PagerGlyphPart> parts;
    parts.push_back({ellipse(QRectF(4.5, 4.5, 15, 15)), lineWidth, colour});
    switch (status) {
        case CheckSetupStatus::ok: parts.push_back({line({{8.6, 12.2}, {11, 14.6}, {15.6, 9.6}}), lineWidth, colour}); break;
        case CheckSetupStatus::warning:
            parts.push_back({line({{12, 8.2}, {12, 12.6}}), lineWidth, colour});
            parts.push_back({ellipse(QRectF(11.2, 14.8, 1.6, 1.6)), 0, colour});
            break;
        case CheckSetupStatus::problem: {
            QPainterPath cross = line({{9.6, 9.6}, {14.4, 14.4}});
            cross.moveTo(14.4, 9.6);
            cross.lineTo(9.6, 14.4);
            parts.push_back({cross, lineWidth, colour});
            break;
        }
    }
    return parts;
}

void PagerGlyphParts::draw(QPainter& painter, const std::vector<PagerGlyphPart>& parts, const QRectF& box, double side) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.x() + (box.width() - side) / 2, box.y() + (box.height() - side) / 2);
    painter.scale(side / 24, side / 24);
    for (const auto& part : parts) {
        if (part.strokeWidth > 0) {
            QPen pen(part.colour, part.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            pen.setMiterLimit(10);
            painter.strokePath(part.path, pen);
        } else {
            painter.fillPath(part.path, part.colour);
        }
    }
    painter.restore();
}

}  // namespace vazadar
