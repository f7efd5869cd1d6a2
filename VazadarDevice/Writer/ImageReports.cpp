#include "VazadarDevice/Writer/ImageReports.hpp"

#include <algorithm>
#include <cmath>

namespace vazadar {

namespace {
uint16_t rectValue(double v) {
    if (!std::isfinite(v) || v <= 0) return 0;
    if (v >= 65535) return 65535;
    return static_cast<uint16_t>(v);
}
}  // namespace

size_t imageReportCount(size_t length) {
    if (length <= firstReportPayload) return 1;
    return (length + 14) / laterReportPayload + 1;
}

ImageFrame keyFrame(int key) {
    using G = KeypadGeometry;
    return {static_cast<double>(G::originX + G::pitch * (key % G::columns)),
            static_cast<double>(G::originY + G::pitch * (key / G::columns)), static_cast<double>(G::keySize),
            static_cast<double>(G::keySize)};
}

std::vector<std::vector<uint8_t>> makeImageReports(std::span<const uint8_t> jpeg, bool hold, ImageFrame frame) {
    const size_t length = jpeg.size();
    std::vector<std::vector<uint8_t>> reports;
    reports.reserve(imageReportCount(length));
    const uint16_t x = rectValue(frame.x), y = rectValue(frame.y), w = rectValue(frame.width), h = rectValue(frame.height);
    size_t offset = 0;
    for (int i = 1;; ++i) {
        const bool first = offset == 0;
        const size_t chunk = std::min(first ? firstReportPayload : laterReportPayload, length - offset);
        const bool last = offset + chunk >= length;
        std::vector<uint8_t> r(imageReportSize, 0);
        r[0] = 0x14;
        r[1] = 0xFF;
        r[2] = 0x02;
        r[3] = 0x2B;
        r[4] = static_cast<uint8_t>(0x20 | (first ? 0x80 : 0) | (last ? 0x40 : 0) | (i & 0x0F));
        size_t start = 5;
        if (first) {
            r[5] = 0x01;
            r[6] = hold ? 0x01 : 0x00;
            r[7] = 0x01;
            r[8] = 0x00;
            r[9] = x >> 8; r[10] = x & 0xFF;
            r[11] = y >> 8; r[12] = y & 0xFF;
            r[13] = w >> 8; r[14] = w & 0xFF;
            r[15] = h >> 8; r[16] = h & 0xFF;
            r[17] = (length >> 16) & 0xFF;
            r[18] = (length >> 8) & 0xFF;
            r[19] = length & 0xFF;
            start = 20;
        }
        std::copy_n(jpeg.begin() + static_cast<std::ptrdiff_t>(offset), chunk, r.begin() + static_cast<std::ptrdiff_t>(start));
        reports.push_back(std::move(r));
        offset += chunk;
        if (last) break;
    }
    return reports;
}

}  // namespace vazadar
