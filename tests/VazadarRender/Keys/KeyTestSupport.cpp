#include "tests/VazadarRender/Keys/KeyTestSupport.hpp"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace vazadar::test {

namespace {
struct DecodeError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};
extern "C" void decodeErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<DecodeError*>(cinfo->err)->jump, 1);
}
extern "C" void decodeQuiet(j_common_ptr) {}

// C-style: nothing with a destructor lives across the jump.
int decodeInto(const unsigned char* data, unsigned long size, unsigned char* out, int capacity, int* w, int* h,
               int* comps) {
    jpeg_decompress_struct cinfo;
    DecodeError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = decodeErrorExit;
    err.pub.output_message = decodeQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *w = (int)cinfo.output_width;
    *h = (int)cinfo.output_height;
    *comps = cinfo.output_components;
    if ((long)*w * *h * 3 > capacity) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + (size_t)cinfo.output_scanline * (size_t)*w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    int warnings = (int)err.pub.num_warnings;
    jpeg_destroy_decompress(&cinfo);
    return warnings == 0 ? 1 : 0;
}
}  // namespace

std::optional<DecodedJPEG> decodeJPEG(const std::vector<uint8_t>& jpeg) {
    if (jpeg.empty()) return std::nullopt;
    std::vector<uint8_t> out(2000 * 2000 * 3);
    int w = 0, h = 0, c = 0;
    if (!decodeInto(jpeg.data(), jpeg.size(), out.data(), (int)out.size(), &w, &h, &c)) return std::nullopt;
    out.resize((size_t)w * h * 3);
    return DecodedJPEG{w, h, c, std::move(out)};
}

bool isBaselineJPEG(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF) continue;
        uint8_t marker = jpeg[i + 1];
        if (marker == 0xC0) return true;
        if (marker == 0xC1 || marker == 0xC2) return false;
    }
    return false;
}

bool isFullChromaJPEG(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] != 0xFF || (jpeg[i + 1] != 0xC0 && jpeg[i + 1] != 0xC1 && jpeg[i + 1] != 0xC2)) continue;
        const size_t components = jpeg[i + 9];
        if (components == 0 || i + 10 + 3 * components > jpeg.size()) return false;
        for (size_t c = 0; c < components; ++c)
            if (jpeg[i + 11 + 3 * c] != 0x11) return false;
        return true;
    }
    return false;
}

std::vector<uint8_t> noiseRaster(uint32_t seed, int amplitude) {
    std::vector<uint8_t> px(118 * 472);
    uint32_t h = seed * 2654435761u + 1;
    for (size_t i = 0; i < px.size(); ++i) {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        px[i] = (i % 4 == 3) ? 255 : (uint8_t)((h & 0xFF) * amplitude / 255);
    }
    return px;
}

std::vector<uint8_t> gradientRaster() {
    std::vector<uint8_t> px(118 * 472);
    for (int y = 0; y < 118; ++y)
        for (int x = 0; x < 118; ++x) {
            uint8_t* p = &px[(size_t)y * 472 + (size_t)x * 4];
            p[0] = (uint8_t)(x * 2);
            p[1] = (uint8_t)(y * 2);
            p[2] = 40;
            p[3] = 255;
        }
    return px;
}

}  // namespace vazadar::test
