#pragma once
// A short text, in practice a link, as a QR code picture: one pixel per module times a scale,
// dark modules black on white. Draw it without smoothing.
#include <QByteArray>
#include <QImage>

#include <optional>
#include <string_view>

namespace vazadar {

// The code of `data` at correction level "L", "M", "Q" or "H", scaled `scale` times in both
// directions; nothing when the code cannot be made (too long, unknown level, bad scale).
std::optional<QImage> makeQRCode(const QByteArray& data, std::string_view correctionLevel, double scale);
// The UTF-8 bytes of `text` at level "L", scaled 5 times.
std::optional<QImage> makeQRCodeImage(std::string_view text);
// What the pad offload card shows for a link.
inline std::optional<QImage> qrCodeImage(std::string_view text) { return makeQRCodeImage(text); }

}  // namespace vazadar
