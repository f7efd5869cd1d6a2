#include "Vazadar/VazadarUI/Settings/Pictures/KeypadHardware.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "Vazadar/VazadarUI/Kit/ContinuousCorners.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/LayerBlur.hpp"

namespace vazadar::pictures {

namespace {

constexpr double pitch = 263.78;

QColor rgb(int r, int g, int b, double opacity = 1) {
    QColor c(r, g, b);
    c.setAlphaF(float(opacity));
    return c;
}
QColor white(double opacity) { return rgb(255, 255, 255, opacity); }
QColor black(double opacity) { return rgb(0, 0, 0, opacity); }

QLinearGradient gradient(QPointF from, QPointF to, std::initializer_list<std::pair<double, QColor>> stops) {
    QLinearGradient g(from, to);
    for (const auto& [at, colour] : stops) g.setColorAt(at, colour);
    return g;
}
QLinearGradient vertical(double top, double bottom, std::initializer_list<std::pair<double, QColor>> stops) {
    return gradient({0, top}, {0, bottom}, stops);
}

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A transparent layer of the canvas and a painter over it in body units.
struct Layer {
    QImage image;
    QPainter painter;
    Layer(QSize pixels, double unit, double scale) : image(pixels, QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(unit * scale, unit * scale);
        painter.translate(KeypadHardware::canvasLeft, 0);
        painter.setPen(Qt::NoPen);
    }
    // Ends the drawing, blurs by `radius` units and draws the layer onto `target`.
    void flatten(QPainter& target, double radiusPixels = 0) {
        painter.end();
        LayerBlur::apply(image, radiusPixels);
        target.save();
        target.resetTransform();
        target.drawImage(QPointF(0, 0), image);
        target.restore();
    }
};

void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width,
                Qt::PenCapStyle cap = Qt::FlatCap, Qt::PenJoinStyle join = Qt::MiterJoin) {
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    painter.strokePath(path, pen);
}

}  // namespace

QPainterPath KeypadHardware::roundedBodyPath(const QRectF& rect, double r) {
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    QPainterPath path;
    path.moveTo(minX + r, minY);
    path.lineTo(maxX - r, minY);
    path.cubicTo(maxX - r / 2, minY, maxX, minY + r / 2, maxX, minY + r);
    path.lineTo(maxX, maxY - r);
    path.cubicTo(maxX, maxY - r / 2, maxX - r / 2, maxY, maxX - r, maxY);
    path.lineTo(minX + r, maxY);
    path.cubicTo(minX + r / 2, maxY, minX, maxY - r / 2, minX, maxY - r);
    path.lineTo(minX, minY + r);
    path.cubicTo(minX, minY + r / 2, minX + r / 2, minY, minX + r, minY);
    path.closeSubpath();
    return path;
}

QRectF KeypadHardware::keyWindow(int key) {
    return {139.5 + pitch * (key % 3), 134 + pitch * (key / 3), 197, 197};
}

QRectF KeypadHardware::keyWell(int key) {
    return {123.5 + pitch * (key % 3), 118 + pitch * (key / 3), 229, 229};
}

const QImage& KeypadHardware::image(double unit, bool dark, double scale) {
    const Drawn wanted{unit, dark, scale};
    if (drawn_ != wanted) {
        image_ = draw(unit, dark, scale);
        drawn_ = wanted;
        ++draws_;
    }
    return image_;
}

QImage KeypadHardware::draw(double unit, bool dark, double scale) {
    const double pixelsPerUnit = unit * scale;
    const QSize pixels(int(std::ceil(canvasWidth * pixelsPerUnit)), int(std::ceil(canvasHeight * pixelsPerUnit)));
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    if (pixels.isEmpty()) return canvas;
    QPainter target(&canvas);
    target.setRenderHint(QPainter::Antialiasing);

    // 1 and 2: the ground shadows.
    {
        Layer shadow(pixels, unit, scale);
        shadow.painter.setBrush(dark ? black(0.55) : rgb(40, 30, 20, 0.09));
        shadow.painter.drawEllipse(QRectF(-20, 1155, 1040, 92));
        shadow.flatten(target, 34 * pixelsPerUnit);
    }
    {
        Layer shadow(pixels, unit, scale);
        shadow.painter.setBrush(dark ? black(0.7) : rgb(40, 30, 20, 0.2));
        shadow.painter.drawEllipse(QRectF(50, 1165, 900, 32));
        shadow.flatten(target, 12 * pixelsPerUnit);
    }

    // 3: the body, with the key windows cut out of it.
    {
        Layer body(pixels, unit, scale);
        QPainter& p = body.painter;
        const QPainterPath outline = roundedBodyPath(QRectF(0, 0, 1000, 1175), 118);
        p.fillPath(outline, vertical(0, 1175, {{0, rgb(106, 106, 110)}, {0.08, rgb(74, 74, 78)},
                                               {0.6, rgb(51, 51, 54)}, {1, rgb(24, 24, 26)}}));
        const QRectF faceRect(13, 13, 974, 1149);
        const QPainterPath face = roundedBodyPath(faceRect, 106);
        p.fillPath(face, vertical(13, 1162, {{0, rgb(77, 77, 81)}, {0.55, rgb(63, 63, 66)}, {1, rgb(48, 48, 51)}}));
        {
            p.save();
            p.setClipPath(face);
            p.translate(faceRect.topLeft());
            p.scale(faceRect.width(), faceRect.height());
            QRadialGradient sheen(QPointF(0.28, 0.02), 0.9);
            sheen.setColorAt(0, white(0.09));
            sheen.setColorAt(0.6, white(0.02));
            sheen.setColorAt(1, white(0));
            p.fillRect(QRectF(0, 0, 1, 1), sheen);
            p.restore();
        }
        strokePath(p, face, vertical(13, 1162, {{0, white(0.16)}, {0.06, white(0)}, {0.94, black(0)}, {1, black(0.35)}}),
                   4);
        strokePath(p, outline, black(0.6), 3);
        // The wells' shadows lie apart from each other, so one layer holds all nine.
        {
            Layer shadows(pixels, unit, scale);
            for (int key = 0; key < 9; ++key)
                shadows.painter.fillPath(rounded(keyWell(key).translated(0, 5), 27), black(0.5));
            shadows.flatten(p, 7 * pixelsPerUnit);
        }
        for (int key = 0; key < 9; ++key) p.fillPath(rounded(keyWell(key), 27), rgb(10, 10, 12));
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        for (int key = 0; key < 9; ++key) p.fillPath(rounded(keyWindow(key), 9), black(1));
        body.flatten(target);
    }

    target.scale(pixelsPerUnit, pixelsPerUnit);
    target.translate(canvasLeft, 0);

    // 4: over the key images.
    for (int key = 0; key < 9; ++key) {
        const QRectF window = keyWindow(key);
        const QPainterPath shape = rounded(window, 9);
        target.fillPath(shape, gradient(window.topLeft(), window.bottomLeft(), {{0, black(0.62)}, {0.08, black(0)}}));
        target.fillPath(shape, gradient(window.topLeft(), QPointF(window.left() + 0.7 * window.width(), window.bottom()),
                                        {{0, white(0.16)}, {0.22, white(0.03)}, {0.23, white(0)}}));
        const QRectF rim = keyWell(key).adjusted(1.5, 1.5, -1.5, -1.5);
        strokePath(target, rounded(rim, 25.5),
                   gradient(rim.topLeft(), QPointF(rim.left() + 0.35 * rim.width(), rim.bottom()),
                            {{0, white(0.62)}, {0.12, white(0.08)}, {0.85, white(0)}, {1, white(0.16)}}),
                   3.5);
    }

    // 5: the page buttons.
    const struct {
        QRectF rect;
        CornerRadii radii;
        std::array<QPointF, 3> chevron;
    } buttons[] = {
        {QRectF(123.5, 908, 231, 147), {16, 16, 16, 56}, {QPointF(250, 962), QPointF(230, 982), QPointF(250, 1002)}},
        {QRectF(387.28, 908, 231, 147), {16, 16, 56, 16},
         {QPointF(493.28, 962), QPointF(513.28, 982), QPointF(493.28, 1002)}},
    };
    for (const auto& button : buttons) {
        const QPainterPath shape = unevenRoundedRect(button.rect, button.radii, CornerStyle::circular);
        {
            Layer shadow(pixels, unit, scale);
            shadow.painter.fillPath(shape.translated(0, 6), black(0.5));
            shadow.flatten(target, 7 * pixelsPerUnit);
        }
        target.fillPath(shape, vertical(908, 1055, {{0, rgb(61, 61, 65)}, {1, rgb(44, 44, 47)}}));
        strokePath(target, shape, black(0.65), 3);
        strokePath(target, shape.translated(0, 1), vertical(909, 1056, {{0, white(0.17)}, {0.25, white(0)}}), 2.5);
        QPainterPath chevron;
        chevron.moveTo(button.chevron[0]);
        chevron.lineTo(button.chevron[1]);
        chevron.lineTo(button.chevron[2]);
        strokePath(target, chevron, rgb(154, 154, 160), 4.5, Qt::RoundCap, Qt::RoundJoin);
    }
    target.end();
    canvas.setDevicePixelRatio(scale);
    return canvas;
}

}  // namespace vazadar::pictures
