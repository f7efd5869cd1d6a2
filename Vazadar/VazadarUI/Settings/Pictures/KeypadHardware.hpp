#pragma once
// The drawn body of the keypad picture: shadows, body, face, key wells with their windows cut
// out (the key images beneath show through), shades, glare and rims over the windows, and the
// two page buttons. One canvas of 1160 x 1335 units (u = picture width / 1000) that starts 80
// units left of the picture; drawn once per unit, appearance and pixel scale and kept.
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>
#include <optional>

namespace vazadar::pictures {

class KeypadHardware {
public:
    static constexpr double canvasWidth = 1160, canvasHeight = 1335, canvasLeft = 80;

    // The canvas at `scale` device pixels a point, its device pixel ratio set; from the cache
    // when the unit, the appearance and the scale are the ones of the last drawing.
    const QImage& image(double unit, bool dark, double scale);
    // How many times the canvas was drawn.
    int64_t draws() const { return draws_; }

    // The outline of the body and the face: straight sides joined by cubic corners of radius `r`.
    static QPainterPath roundedBodyPath(const QRectF& rect, double r);
    // Key i's window and well, in body units.
    static QRectF keyWindow(int key);
    static QRectF keyWell(int key);
    // The canvas drawn anew.
    static QImage draw(double unit, bool dark, double scale);

private:
    struct Drawn {
        double unit;
        bool dark;
        double scale;
        bool operator==(const Drawn&) const = default;
    };
    std::optional<Drawn> drawn_;
    QImage image_;
    int64_t draws_ = 0;
};

}  // namespace vazadar::pictures
