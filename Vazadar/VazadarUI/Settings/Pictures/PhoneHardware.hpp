#pragma once
// The drawn body of the phone picture: drop shadow, side buttons, body, rim and bezel. One
// canvas of (width + 40) x (height + 40) points that starts 20 left of and 8 above the
// picture; drawn once per size, appearance and pixel scale and kept.
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <optional>

namespace vazadar::pictures {

class PhoneHardware {
public:
    static constexpr double canvasLeft = 20, canvasTop = 8, canvasGrowth = 40;

    const QImage& image(double width, double height, bool dark, double scale);
    int64_t draws() const { return draws_; }

    // The screen of a picture `width` x `height`, and its corner radius.
    static QRectF screen(double width, double height);
    static double screenRadius(double width, double height);
    static QImage draw(double width, double height, bool dark, double scale);

private:
    struct Drawn {
        double width;
        double height;
        bool dark;
        double scale;
        bool operator==(const Drawn&) const = default;
    };
    std::optional<Drawn> drawn_;
    QImage image_;
    int64_t draws_ = 0;
};

}  // namespace vazadar::pictures
