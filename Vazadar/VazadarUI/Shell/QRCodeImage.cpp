#include "Vazadar/VazadarUI/Shell/QRCodeImage.hpp"

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace vazadar {

namespace {

constexpr double maxSide = 8192;

std::optional<QRecLevel> levelOf(std::string_view letter) {
    if (letter == "L") return QR_ECLEVEL_L;
    if (letter == "M") return QR_ECLEVEL_M;
    if (letter == "Q") return QR_ECLEVEL_Q;
    if (letter == "H") return QR_ECLEVEL_H;
    return std::nullopt;
}

struct CodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

std::optional<QImage> makeQRCode(const QByteArray& data, std::string_view correctionLevel, double scale) {
    const auto level = levelOf(correctionLevel);
    if (!level || !std::isfinite(scale) || scale <= 0 || data.isEmpty()) return std::nullopt;
    std::unique_ptr<QRcode, CodeFree> code(QRcode_encodeData(
        static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, *level));
    if (!code || code->width <= 0) return std::nullopt;
    const int modules = code->width;
    const double side = std::round(modules * scale);
    if (side < 1 || side > maxSide) return std::nullopt;
    const int pixels = static_cast<int>(side);
    QImage image(pixels, pixels, QImage::Format_Grayscale8);
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < pixels; ++y) {
        const int row = std::min(modules - 1, static_cast<int>(y / scale));
        uchar* line = image.scanLine(y);
        for (int x = 0; x < pixels; ++x) {
            const int column = std::min(modules - 1, static_cast<int>(x / scale));
            const bool dark = code->data[row * modules + column] & 1;
            line[x] = dark ? 0 : 255;
        }
    }
    return image;
}

std::optional<QImage> makeQRCodeImage(std::string_view text) {
    return makeQRCode(QByteArray(text.data(), static_cast<qsizetype>(text.size())), "L", 5);
}

}  // namespace vazadar
