#include "VazadarDevice/Writer/SubmittedKeyImageValidation.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Device/KeypadGeometry.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"

namespace vazadar {

namespace {
constexpr int64_t side = KeypadGeometry::keySize;
}  // namespace

std::optional<std::string> SubmittedKeyImageValidation::structureError(std::span<const uint8_t> b) {
    const size_t n = b.size();
    if (n <= 3 || b[0] != 0xFF || b[1] != 0xD8 || b[n - 2] != 0xFF || b[n - 1] != 0xD9) return "incomplete JPEG";
    size_t pos = 2;
    bool frameSeen = false;
    for (;;) {
        if (pos + 3 >= n) break;
        if (b[pos] != 0xFF) return "malformed JPEG marker";
        uint8_t marker = b[pos + 1];
        if (marker == 0xDA) break;
        size_t length = (size_t(b[pos + 2]) << 8) | b[pos + 3];
        if (length < 2 || pos + 2 + length > n) return "malformed JPEG segment";
        if ((marker & 0xF0) == 0xC0 && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (marker != 0xC0 || length < 11 || b[pos + 4] != 8) return "JPEG is not 8-bit baseline";
            unsigned height = (unsigned(b[pos + 5]) << 8) | b[pos + 6];
            unsigned width = (unsigned(b[pos + 7]) << 8) | b[pos + 8];
            if (width != side || height != side)
                return fmt::format("JPEG dimensions {}x{}, expected {}x{}", width, height, side, side);
            frameSeen = true;
            uint8_t components = b[pos + 9];
            if (components != 1 && components != 3) return "unsupported JPEG components";
        }
        pos += length + 2;
    }
    if (!frameSeen) return "malformed JPEG";
    auto decoded = decodeJPEG(b);
    if (!decoded || decoded->width != side || decoded->height != side) return "malformed JPEG";
    return std::nullopt;
}

}  // namespace vazadar
